#pragma once

#include <QString>

// How a run on one port ended, as one word of a fixed set that scripts and
// a station's records rely on. Each word has its exit status; a new word
// may be added, none is ever renamed.
enum class OutcomeCode {
    Done,         // 0: done (equal, for diff and --verify)
    Differences,  // 1: the drive and the file differ
    Unconfirmed,  // 1: the drive answered but did not confirm the end
    Exception,    // 1: a Modbus device answered with an exception
    Usage,        // 2: the command line cannot run
    RefusedFile,  // 2: a file is missing, unreadable, not what the command takes, or cannot be written
    RefusedPort,  // 3: the port did not open
    NoAnswer,     // 4: not a single byte from the drive, or not the answer waited for
    BadAnswer,    // 4: an answer that is not what was asked for (no parameter block, a broken Modbus frame)
    DeviceLost,   // 4: the device went away
    NotSent,      // 4: bytes handed to the port did not go out
    OutputFailed, // 5: standard output could not be written (a full disk, a reader that left)
    Cancelled,    // 130: stopped by SIGINT or SIGTERM
};

// The word in the record ("done", "device-lost", ...).
QString CodeName(OutcomeCode code);
int ExitStatus(OutcomeCode code);
