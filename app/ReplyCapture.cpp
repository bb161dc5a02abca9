#include "app/ReplyCapture.h"

#include "app/ViewText.h"
#include "core/DialogueRunner.h"
#include "core/Session.h"
#include "platform/TimerHost.h"

ReplyCapture::ReplyCapture(Session& session, const DialogueRunner& runner, TimerHost& timers,
                           std::function<void(const QString& block)> found)
    : m_session(session), m_runner(runner), m_timers(timers), m_found(std::move(found))
{
}

// The answer is looked for among the bytes received from now on: the page
// arms the capture before it hands its request to the port.
void ReplyCapture::Arm()
{
    m_replyScan = ReplyBlockScan(m_session.Received().End());
    m_session.BlocksAsked().Note(m_replyScan.Scanned());
    m_timers.KillTimer(TIMER_REPLY_BLOCK);
    m_timers.SetTimer(TIMER_REPLY_BLOCK, 100);
}

void ReplyCapture::OnTimer(int id)
{
    if (id == TIMER_REPLY_BLOCK)
        CaptureReplyBlock();
}

// The block is taken from the received bytes, whatever the view shows (hex
// display included). While a dialogue runs the capture waits: what the page
// does with a block (the motor page asks for the version) must not come
// between the dialogue's lines.
void ReplyCapture::CaptureReplyBlock()
{
    if (!m_session.IsOpen()) {
        m_timers.KillTimer(TIMER_REPLY_BLOCK);
        return;
    }
    if (m_runner.Running())
        return;
    const ReceivedBytes& received = m_session.Received();
    const ReceivedBytes::Fresh fresh = received.FreshFrom(m_replyScan.Scanned());
    m_replyScan.Take(fresh.at, fresh.bytes);
    const std::optional<ReplyBlockSpan> span = m_replyScan.Span();
    if (!span)
        return;
    // Bytes no longer held (emptied or dropped since) make no block.
    const QByteArray bytes = received.Copy(span->from, span->from + span->length);
    if (bytes.size() != span->length)
        return;
    const QString block = ViewTextOfBytes(bytes);
    m_timers.KillTimer(TIMER_REPLY_BLOCK);
    m_found(block);
}
