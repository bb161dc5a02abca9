// The main window's drive command channel: commands counted with the
// terminal's sends, and the capture of the parameter block for the page that
// asked for it.

#include "app/CPELRIXDlg.h"
#include "app/TerminalPanel.h"
#include "app/ViewText.h"
#include "core/HexText.h"
#include "core/ReplyBlock.h"
#include "platform/DebugOutput.h"

#include <QLabel>

// A page's command goes out once and is counted; the send box and AutoSend
// stay as the user left them. While a dialogue runs nothing of a page's may
// slip in between its lines.
void CPELRIXDlg::SendCommand(const QString& text)
{
    if (m_dialogueRunning) {
        DebugOutput(QStringLiteral("not sent, a dialogue is running: %1").arg(text.trimmed()));
        return;
    }
    m_terminal->SendCounted(LineBytes(text));
}

// The answer is looked for among the bytes received from now on: the page
// arms the capture before it hands its request to the port.
void CPELRIXDlg::ArmReplyCapture()
{
    m_replyScan = ReplyBlockScan(m_session.Received().End());
    m_session.BlocksAsked().Note(m_replyScan.Scanned());
    m_timers.KillTimer(TIMER_REPLY_BLOCK);
    m_timers.SetTimer(TIMER_REPLY_BLOCK, 100);
}

// The block is taken from the received bytes, whatever the view shows (hex
// display included). While a dialogue runs the capture waits: what the page
// does with a block (the motor page asks for the version) must not come
// between the dialogue's lines.
void CPELRIXDlg::CaptureReplyBlock()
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
    CTabPage* page = CurrentPage();
    if (page && page != &m_tab4)
        page->OnReplyBlock(block);
}
