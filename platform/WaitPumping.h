#pragma once

// Waits about `milliseconds` (rounded down to 10 ms) while the window keeps
// working: timers fire and input is handled in 10 ms slices. Waits of less
// than one slice return at once.
void WaitPumping(int milliseconds);
