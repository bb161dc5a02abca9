#pragma once

#include <QString>

// The drive dialogues, and how each one ended.
enum class DialogueKind { ParameterDownload, ProgramDownload, MotorSetup, FirmwareUpdate, VersionQuery, ParameterUpload };

enum class DialogueEnding {
    Confirmed,      // the drive confirmed the end
    Unconfirmed,    // everything went out, the drive's confirmation did not come
    Cancelled,      // the user stopped it
    PortClosed,     // the port was closed (or opened anew) under it
    DeviceLost,     // the device went away
    NotOpen,        // no port was open: nothing was sent
    NothingToSend,  // a parameter file without a block: nothing was sent
    FileUnreadable, // the file could not be read: nothing was sent
    InvalidFile,    // a firmware file that is not Intel HEX: nothing was sent
    OpenFailed,     // the port could not be opened for the firmware loader
    Busy,           // another dialogue was running: this one did not start
};

// The status line's text for an ending; `portNumber` names a lost port.
QString EndingText(DialogueKind kind, DialogueEnding ending, int portNumber);
// One line for the debugger output: which dialogue, how it ended.
QString EndingTrace(DialogueKind kind, DialogueEnding ending);
// Whether the dialogue reached its end (confirmed or not) rather than being
// stopped or refused.
bool RanToTheEnd(DialogueEnding ending);
