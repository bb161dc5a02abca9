#pragma once

#include <chrono>

// Waits that keep the window working: the drive dialogues wait in 10 ms
// slices, each dispatching every pending event of the user-interface thread
// and sleeping for the rest of the slice, so timers fire and the window
// paints while a dialogue runs. Handlers started from a slice run to their
// end inside it.

// One slice: every pending event dispatched, then a sleep until `end`.
void WaitSliceUntil(std::chrono::steady_clock::time_point end);

// `count` slices of 10 ms. A slice's sleep ends 10 ms after the slice began,
// so long waits do not drift by the time the dispatching takes.
void WaitSlices(int count);
