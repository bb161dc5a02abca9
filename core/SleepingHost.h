#pragma once

#include "core/DialogueEnding.h"
#include "core/DialogueHost.h"
#include "serial/CSerialPortBase.h"

#include <atomic>
#include <functional>

class Session;

// A host for a program without a window: commands go straight to the
// session, waits sleep, and the progress goes to whoever wants it. A stop
// flag another thread (or a signal handler) may set ends the dialogue.
class SleepingHost : public DialogueHost {
public:
    using ProgressShown = std::function<void(Stage stage, qsizetype sent, qsizetype total)>;

    explicit SleepingHost(Session& session, const std::atomic<bool>* stop = nullptr, ProgressShown progress = {});

    void SendCommand(QByteArrayView text) override;
    void WaitSlice(std::chrono::steady_clock::time_point until) override;
    void EmptyReceived() override;
    void Progress(Stage stage, qsizetype sent, qsizetype total) override;
    bool StopRequested() override;
    // Waits for what was sent to be on the line before the port closes.
    bool Reopen(int baud) override;

    // A drive may hold the line with XOFF while it stores what it got: how
    // long a drain waits for it beyond the line's own time.
    static constexpr std::chrono::milliseconds kDrainPatience{10'000};

    // Waits until everything handed to the port is on the line; what did not
    // go out since the port opened, before a Reopen too.
    CSerialPortBase::Unsent Drain();
    // The drive has sent a byte since the port opened, before a Reopen too.
    bool DriveAnswered() const;
    // How far the last file went out.
    TransferProgress Transfer() const { return m_transfer; }

private:
    Session& m_session;
    // Of the openings before the last Reopen.
    CSerialPortBase::Unsent m_unsent;
    bool m_answered = false;
    const std::atomic<bool>* m_stop;
    ProgressShown m_progress;
    TransferProgress m_transfer;
};
