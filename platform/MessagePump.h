#pragma once

// Waits that keep the window working: the drive dialogues wait for prompts in
// slices, dispatching every pending event of the user-interface thread before
// each 10 ms sleep, so timers fire and buttons work while a dialogue runs.
// Handlers started from a slice run to their end inside it.

// Dispatches every event that is waiting on the user-interface thread.
void PumpMessages();

// One slice of a wait: PumpMessages, then sleep 10 ms.
void WaitSlice();
