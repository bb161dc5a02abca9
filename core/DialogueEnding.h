#pragma once

#include <QString>

// The drive dialogues, and how each one ended.
enum class DialogueKind {
    ParameterDownload,
    ProgramDownload,
    MotorSetup,
    FirmwareUpdate,
    VersionQuery,
    ParameterUpload,
    PortOpening,  // a network port's open, which waits for its server
};

enum class DialogueEnding {
    Confirmed,      // the drive confirmed the end
    Unconfirmed,    // everything went out, the drive's confirmation did not come
    Cancelled,      // the user stopped it
    PortClosed,     // the port was closed (or opened anew) under it
    DeviceLost,     // the device went away
    WriteCutShort,  // a write did not go out whole (the line held too long, an error): nothing more sent
    PromptMissing,  // a prompt did not come within its wait, and the host stops there: nothing more sent
    NotOpen,        // no port was open: nothing was sent
    NothingToSend,  // a parameter file without a block: nothing was sent
    FileUnreadable, // the file could not be read: nothing was sent
    InvalidFile,    // a file the dialogue cannot take (not Intel HEX, no program): nothing was sent
    OpenFailed,     // the port could not be opened for the firmware loader
    Busy,           // another dialogue was running: this one did not start
};

// How far a dialogue's file had gone out when it ended: `sent` of `total`
// lines (none when it sent no file).
struct TransferProgress {
    qsizetype sent = 0;
    qsizetype total = 0;
};

// The status line's text for an ending; `port` names a lost port ("COM1"). A
// transfer stopped after its file began says how much of it went out and
// that it was not saved, or, when the file went out whole, that the drive
// did not confirm it.
QString EndingText(DialogueKind kind, DialogueEnding ending, const QString& port = {}, TransferProgress progress = {});
// One line for the debugger output: which dialogue, how it ended.
QString EndingTrace(DialogueKind kind, DialogueEnding ending);
// Whether the dialogue reached its end (confirmed or not) rather than being
// stopped or refused.
bool RanToTheEnd(DialogueEnding ending);
