#pragma once

#include "core/ReplyBlock.h"

#include <QString>

#include <functional>

class DialogueRunner;
class Session;
class TimerHost;

// The capture of the drive's parameter block for the page that asked for
// it: armed before the page's request goes out, it looks every 100 ms among
// the bytes received since then for a whole block and hands the first one to
// `found`, as the receive view's text would show it.
class ReplyCapture {
public:
    static constexpr int TIMER_REPLY_BLOCK = 1002;

    ReplyCapture(Session& session, const DialogueRunner& runner, TimerHost& timers,
                 std::function<void(const QString& block)> found);

    // Looks for the block from now on.
    void Arm();
    void OnTimer(int id);

private:
    void CaptureReplyBlock();

    Session& m_session;
    const DialogueRunner& m_runner;
    TimerHost& m_timers;
    std::function<void(const QString&)> m_found;
    ReplyBlockScan m_replyScan;  // the page's request's answer, looked for
};
