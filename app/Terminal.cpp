// The main window's terminal: the receive view and its refresh, the send box
// with its two modes, the send action, AutoSend, the CRC and the counters.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "core/Crc16Modbus.h"
#include "core/HexText.h"
#include "platform/NumberReading.h"
#include "platform/TemplateBuilder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace ids::mainwin;

namespace {

// Under a stream the view takes new bytes every other refresh: half the
// frames to lay out, draw and hand to the display, for at most one refresh
// period more of delay. Bytes after a quiet spell show at the next refresh.
constexpr qint64 kStreamFramePeriodMs = 45;

}  // namespace

// Every 30 ms: the bytes received since the last refresh go to the view with
// their arrival times; the view keeps their positions, so it knows where it
// stands in the buffer, and follows an emptying it did not see (a dialogue's)
// from where the buffer was emptied. The buffer keeps what the view keeps,
// but while a dialogue or query waits for a prompt in it, nothing is dropped
// under it.
void CPELRIXDlg::RefreshReceiveView()
{
    ReceivedBytes& received = m_session.Received();
    if (!m_runner.Running())
        received.DropBefore(m_receiveView->BytesBegin());
    const bool emptied = received.EmptiedAt() > m_receiveView->EmptiedAt();
    if ((!emptied && received.End() == m_receiveView->BytesEnd()) ||
        (m_viewFed.isValid() && m_viewFed.elapsed() < kStreamFramePeriodMs))
        return;
    m_viewFed.start();
    const ReceivedBytes::Fresh fresh = received.FreshFrom(m_receiveView->BytesEnd(), m_receiveView->EmptiedAt());
    // Emptied by a dialogue, or gone before the view took them (text set as
    // a whole had put it elsewhere): the view starts again where the bytes
    // now stand.
    if (fresh.emptiedAt > m_receiveView->EmptiedAt() || fresh.at > m_receiveView->BytesEnd())
        m_receiveView->EmptyAt(fresh.at);
    if (fresh.bytes.isEmpty())
        return;  // the count stays until new bytes come, as after the window's own emptying
    m_receiveView->AppendBytes(fresh.bytes, fresh.arrivals);
    Control<QLabel>(this, kReceivedCount)->setText(QStringLiteral("已接收 : %1").arg(m_receiveView->BytesCounted()));
}

void CPELRIXDlg::OnReceiveMode()
{
    m_receiveView->SetHexDisplay(!Control<QRadioButton>(this, kReceiveAsc)->isChecked());
}

void CPELRIXDlg::SetViewLimit(qint64 bytes)
{
    m_receiveView->SetLimit(bytes);
}

// While a dialogue or a query waits for the drive's answer in the received
// bytes, clearing empties only the view: the answer may have begun to come.
void CPELRIXDlg::OnClearReceive()
{
    if (!m_runner.Running()) {
        EmptyReceived();
        return;
    }
    m_viewFed.invalidate();
    RefreshReceiveView();  // what has come so far is cleared too
    m_receiveView->ClearShown();
}

void CPELRIXDlg::OnSendModeHex()
{
    if (m_sendBox->HexInput())
        return;
    m_sendBox->SetHexInput(true);
    m_sendBox->SetWindowText(HexTextFromText(m_sendBox->WindowText()));
    Control(this, kAddCrc)->setEnabled(true);
}

void CPELRIXDlg::OnSendModeAsc()
{
    if (!m_sendBox->HexInput())
        return;
    m_sendBox->SetHexInput(false);
    m_sendBox->SetWindowText(TextFromHexText(m_sendBox->WindowText()));
    auto* crc = Control<QCheckBox>(this, kAddCrc);
    crc->setChecked(false);
    crc->setEnabled(false);
}

void CPELRIXDlg::OnSend()
{
    if (!Control(this, kSend)->isEnabled())
        return;
    const QString text = m_sendBox->WindowText();
    SendCounted(m_sendBox->HexInput() ? ParseHexText(text) : LineBytes(text));
    if (!m_sendBox->HexInput())
        m_sendBox->History().Add(text.endsWith(QStringLiteral("\r\n")) ? text.chopped(2) : text);
    if (!Control<QCheckBox>(this, kAutoSend)->isChecked())
        m_sendBox->clear();
}

void CPELRIXDlg::OnAutoSend()
{
    if (Control<QCheckBox>(this, kAutoSend)->isChecked())
        m_timers.SetTimer(TIMER_AUTOSEND, ReadNumber(Control<QLineEdit>(this, kAutoSendPeriod)->text()));
    else
        m_timers.KillTimer(TIMER_AUTOSEND);
}

// AutoSend skips a period while what it sent before still waits to go out:
// a line slower than the period (or a drive holding it with XOFF) never
// builds a backlog, and a page's command waits behind one text at most.
void CPELRIXDlg::OnAutoSendTick()
{
    if (!m_dialogueRunning && !m_session.OutputPending())
        OnSend();
}

void CPELRIXDlg::OnAddCrc()
{
    const QString text = m_sendBox->WindowText();
    m_sendBox->SetWindowText(Control<QCheckBox>(this, kAddCrc)->isChecked() ? AddCrcText(text) : RemoveCrcText(text));
}

void CPELRIXDlg::OnClearSend()
{
    m_sendBox->clear();
    m_session.ResetSentCount();
    ShowSentCount();
}

void CPELRIXDlg::ShowSentCount()
{
    auto* label = Control<QLabel>(this, kSentCount);
    const QString text = QStringLiteral("已發送 : %1").arg(m_session.SentCount());
    if (label->text() != text)
        label->setText(text);
}
