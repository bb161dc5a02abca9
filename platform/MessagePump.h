#pragma once

#include <chrono>

// Waits that keep the window working: the drive dialogues wait in 10 ms
// slices, each dispatching every pending event of the user-interface thread
// and sleeping for the rest of the slice, so timers fire and buttons work
// while a dialogue runs. Handlers started from a slice run to their end
// inside it.

// `count` slices of 10 ms. A slice's sleep ends 10 ms after the slice began,
// so long waits do not drift by the time the dispatching takes.
void WaitSlices(int count);

// Slices of 10 ms (the last one shorter) until `end`.
void WaitUntil(std::chrono::steady_clock::time_point end);
