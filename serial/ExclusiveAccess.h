#pragma once

// A port is held by one holder at a time: exclusive mode (TIOCEXCL) and an
// advisory lock, both taken on the open descriptor.

// Takes the device for this descriptor; EBUSY when another holder has it
// (its exclusive mode, which root would otherwise pass through, or its
// lock), another errno when the lock cannot be taken; 0 when taken.
int TakeExclusively(int fd);
// Clears exclusive mode before the descriptor is closed: the mode outlives
// it while others keep the device open. The lock goes with the descriptor.
void ReleaseExclusively(int fd);
// Clears exclusive mode on every descriptor of this process that holds it,
// for a process that ends at once (in a signal handler: it is
// async-signal-safe): a pseudo-terminal's other side keeps the device open,
// and every later open would find it held.
void ReleaseEveryExclusiveHold();
