// The main window's terminal: the receive view and its refresh, the send box
// with its two modes, the send action, AutoSend, the CRC and the counters.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "app/Crc16Modbus.h"
#include "app/HexText.h"
#include "platform/NumberReading.h"
#include "platform/TemplateBuilder.h"
#include "serial/CSerialPort.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Every 30 ms: the bytes received since the last refresh are appended to the
// view, as text or as hex groups, which keeps one character (three in hex)
// per byte; the view's length says how many bytes it shows.
void CPELRIXDlg::RefreshReceiveView()
{
    const bool hex = !Control<QRadioButton>(this, 1011)->isChecked();
    const qsizetype shown = hex ? m_receiveView->TextLength() / 3 : m_receiveView->TextLength();
    qsizetype count = m_received.Size();
    if (shown == count)
        return;
    if (shown < count) {
        const QByteArray fresh = m_received.CopyFrom(shown);
        m_receiveView->AppendBytes(fresh, hex);
        count = shown + fresh.size();  // bytes may have arrived since the size was read
    }
    m_receiveView->ShowEnd();
    Control<QLabel>(this, 1022)->setText(QStringLiteral("已接收 : %1").arg(count));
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
    Control(this, 1020)->setEnabled(true);
}

void CPELRIXDlg::OnSendModeAsc()
{
    if (!m_sendBox->HexInput())
        return;
    m_sendBox->SetHexInput(false);
    m_sendBox->SetWindowText(TextFromHexText(m_sendBox->WindowText()));
    auto* crc = Control<QCheckBox>(this, 1020);
    crc->setChecked(false);
    crc->setEnabled(false);
}

void CPELRIXDlg::OnSend()
{
    if (!Control(this, 1017)->isEnabled())
        return;
    QByteArray bytes;
    if (m_sendBox->HexInput()) {
        bytes = ParseHexText(m_sendBox->WindowText());
    } else {
        QString text = m_sendBox->WindowText();
        if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
            text += QStringLiteral("\r\n");
        bytes = LowBytes(text);
    }
    if (!bytes.isEmpty())
        m_serialPort->Write(bytes.constData(), bytes.size());
    m_sentCount = int(unsigned(m_sentCount) + unsigned(bytes.size()));  // a 32-bit counter, wrapping
    ShowSentCount();
    if (!Control<QCheckBox>(this, 1018)->isChecked())
        m_sendBox->clear();
}

void CPELRIXDlg::OnAutoSend()
{
    if (Control<QCheckBox>(this, 1018)->isChecked())
        m_timers.SetTimer(TIMER_AUTOSEND, ReadNumber(Control<QLineEdit>(this, 1019)->text()));
    else
        m_timers.KillTimer(TIMER_AUTOSEND);
}

void CPELRIXDlg::OnAddCrc()
{
    const QString text = m_sendBox->WindowText();
    m_sendBox->SetWindowText(Control<QCheckBox>(this, 1020)->isChecked() ? AddCrcText(text) : RemoveCrcText(text));
}

void CPELRIXDlg::OnClearSend()
{
    m_sendBox->clear();
    m_sentCount = 0;
    ShowSentCount();
}

void CPELRIXDlg::ShowSentCount()
{
    Control<QLabel>(this, 1023)->setText(QStringLiteral("已發送 : %1").arg(m_sentCount));
}
