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

// Every 30 ms: the bytes received since the last refresh are appended to the
// view, as text or as hex groups, which keeps one character (three in hex)
// per byte; the view's length says how many bytes it shows.
void CPELRIXDlg::RefreshReceiveView()
{
    const bool hex = !Control<QRadioButton>(this, kReceiveAsc)->isChecked();
    const qsizetype shown = hex ? m_receiveView->TextLength() / 3 : m_receiveView->TextLength();
    qsizetype count = m_session.Received().Size();
    if (shown == count)
        return;
    if (shown < count) {
        const QByteArray fresh = m_session.Received().CopyFrom(shown);
        m_receiveView->AppendBytes(fresh, hex);
        count = shown + fresh.size();  // bytes may have arrived since the size was read
    }
    m_receiveView->ShowEnd();
    Control<QLabel>(this, kReceivedCount)->setText(QStringLiteral("已接收 : %1").arg(count));
}

void CPELRIXDlg::OnReceiveMode()
{
    m_receiveView->clear();  // the next refresh shows the whole buffer in the new mode
}

void CPELRIXDlg::OnClearReceive()
{
    EmptyReceived();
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
    if (!m_session.OutputPending())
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
    Control<QLabel>(this, kSentCount)->setText(QStringLiteral("已發送 : %1").arg(m_session.SentCount()));
}
