#pragma once

#include "core/MissingPrompt.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <chrono>

// What a drive dialogue needs from the program that runs it. The window is
// one host: its commands go through the terminal's send path and are counted,
// and its waits keep its events going in 10 ms slices. A command-line tool
// is another: it sends and sleeps.
class DialogueHost {
public:
    // Where a dialogue stands, for the host to show.
    enum class Stage {
        WaitingForDrive,         // calling the drive until it answers
        SendingData,             // a file's lines going out
        WaitingForConfirmation,  // the data is out; the drive has yet to confirm it
    };

    virtual ~DialogueHost() = default;

    // Sends one command text the way the host sends its commands.
    virtual void SendCommand(QByteArrayView text) = 0;
    // Keeps the host working until `until`: at most one slice of about 10 ms.
    virtual void WaitSlice(std::chrono::steady_clock::time_point until) = 0;
    // Empties the received bytes (and whatever the host shows of them), so
    // that what follows is the drive's answer alone.
    virtual void EmptyReceived() = 0;
    // `sent` of `total` lines of a file are out (both 0 outside SendingData).
    virtual void Progress(Stage stage, qsizetype sent, qsizetype total) = 0;
    // The user wants the dialogue stopped.
    virtual bool StopRequested() = 0;
    // Closes the port and opens it again at `baud` with XON/XOFF, as the
    // drive's firmware loader talks; false when it did not open.
    virtual bool Reopen(int baud) = 0;
    // A prompt the dialogue waited for did not come. True: the dialogue ends
    // here, and nothing more goes out; false: it goes on without it.
    virtual bool PromptMissing(const MissingPrompt& missing) = 0;

protected:
    DialogueHost() = default;
    DialogueHost(const DialogueHost&) = default;
    DialogueHost& operator=(const DialogueHost&) = default;
};
