#include "app/TerminalPanel.h"

#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "app/ProgramSettings.h"
#include "app/ViewLimit.h"
#include "core/Crc16Modbus.h"
#include "core/DialogueRunner.h"
#include "core/HexText.h"
#include "core/Session.h"
#include "platform/NumberReading.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "platform/TimerHost.h"
#include "resources/ControlIds.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace ids::mainwin;

namespace {

const QString kReceiveHexKey = QStringLiteral("terminal/receiveHex");
const QString kSendHexKey = QStringLiteral("terminal/sendHex");
const QString kAutoSendPeriodKey = QStringLiteral("terminal/autoSendPeriod");
const QString kSendOnEnterKey = QStringLiteral("terminal/sendOnEnter");
const QString kViewLimitKey = QStringLiteral("terminal/viewLimitMb");

// Under a stream the view takes new bytes every other refresh: half the
// frames to lay out, draw and hand to the display, for at most one refresh
// period more of delay. Bytes after a quiet spell show at the next refresh.
constexpr qint64 kStreamFramePeriodMs = 45;

// How far the received bytes may run ahead of what the view keeps: what a
// network stream brings in many refreshes. Past that the port reads no more
// until the view has taken them (a dialogue's wait keeps them all while it
// runs), so that a stream faster than the window holds the peer back instead
// of the memory growing.
constexpr qint64 kReceivedBeyondView = qint64(16) << 20;

}  // namespace

TerminalPanel::TerminalPanel(QWidget* window, Session& session, const DialogueRunner& runner, TimerHost& timers)
    : QObject(window),
      m_window(window),
      m_session(session),
      m_runner(runner),
      m_timers(timers),
      m_receiveView(Control<CReceiveView>(window, kReceiveView)),
      m_sendBox(Control<CEditStrHex>(window, kSendBox))
{
    // The counters change with every refresh under a stream: opaque, they are
    // drawn alone instead of with the group box behind them.
    for (int id : {kReceivedCount, kSentCount})
        Item(id)->setAutoFillBackground(true);
    connect(Control<QPushButton>(window, kClearReceived), &QPushButton::clicked, this, &TerminalPanel::OnClearReceive);
    connect(Control<QPushButton>(window, kClearSend), &QPushButton::clicked, this, &TerminalPanel::ClearSend);
    connect(Control<QPushButton>(window, kSend), &QPushButton::clicked, this, &TerminalPanel::Send);
    connect(Control<QRadioButton>(window, kReceiveAsc), &QRadioButton::clicked, this, &TerminalPanel::OnReceiveMode);
    connect(Control<QRadioButton>(window, kReceiveHex), &QRadioButton::clicked, this, &TerminalPanel::OnReceiveMode);
    connect(Control<QRadioButton>(window, kSendAsc), &QRadioButton::clicked, this, &TerminalPanel::OnSendModeAsc);
    connect(Control<QRadioButton>(window, kSendHex), &QRadioButton::clicked, this, &TerminalPanel::OnSendModeHex);
    connect(Control<QCheckBox>(window, kAutoSend), &QCheckBox::clicked, this, &TerminalPanel::OnAutoSend);
    connect(Control<QCheckBox>(window, kAddCrc), &QCheckBox::clicked, this, &TerminalPanel::OnAddCrc);
    SetViewLimit(m_receiveView->Limit());
}

QWidget* TerminalPanel::Item(int id) const
{
    return Control(m_window, id);
}

void TerminalPanel::Start()
{
    Control<QCheckBox>(m_window, kSendOnEnter)->setChecked(true);
    Control<QRadioButton>(m_window, kReceiveAsc)->setChecked(true);
    Control<QRadioButton>(m_window, kSendAsc)->setChecked(true);
    Control<QLineEdit>(m_window, kAutoSendPeriod)->setText(QStringLiteral("1000"));
    m_timers.SetTimer(TIMER_RX_VIEW, 30);
    ClearSend();
}

void TerminalPanel::Stop()
{
    m_timers.KillTimer(TIMER_RX_VIEW);
    m_timers.KillTimer(TIMER_AUTOSEND);
}

void TerminalPanel::OnTimer(int id)
{
    switch (id) {
    case TIMER_RX_VIEW:
        RefreshReceiveView();
        ShowSentCount();  // the count follows the bytes as they go out
        break;
    case TIMER_AUTOSEND:
        OnAutoSendTick();
        break;
    case TIMER_ENTER_SEND:
        m_timers.KillTimer(TIMER_ENTER_SEND);
        Send();
        break;
    }
}

void TerminalPanel::OnKeyPress(QWidget* target, QEvent* event)
{
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || target != m_sendBox)
        return;
    m_timers.KillTimer(TIMER_ENTER_SEND);
    if (Control<QCheckBox>(m_window, kSendOnEnter)->isChecked())
        m_timers.SetTimer(TIMER_ENTER_SEND, 10);
}

void TerminalPanel::SendCounted(QByteArrayView bytes)
{
    m_session.Send(bytes);
    ShowSentCount();
}

void TerminalPanel::EmptyReceived()
{
    ReceivedBytes& received = m_session.Received();
    received.Clear();
    m_receiveView->EmptyAt(received.EmptiedAt());
}

void TerminalPanel::ViewFromEmptying()
{
    m_receiveView->EmptyAt(m_session.Received().EmptiedAt());
}

void TerminalPanel::ChooseViewLimit(ProgramSettings* settings)
{
    const std::optional<int> megabytes = Shell::Current().AskNumber(
        m_window, tr("接收區最多保留多少 MB 收到的位元組（1 到 %1）：").arg(kLargestViewLimitMb),
        int(m_receiveView->Limit() >> 20), 1, kLargestViewLimitMb);
    if (!megabytes)
        return;
    SetViewLimit(qint64(*megabytes) << 20);
    if (settings)
        settings->SetValue(kViewLimitKey, *megabytes);
}

void TerminalPanel::Restore(const ProgramSettings& settings)
{
    if (settings.Flag(kReceiveHexKey, false)) {
        Control<QRadioButton>(m_window, kReceiveHex)->setChecked(true);
        OnReceiveMode();
    }
    if (settings.Flag(kSendHexKey, false)) {
        Control<QRadioButton>(m_window, kSendHex)->setChecked(true);
        OnSendModeHex();
    }
    // A period as the edit's digits give it; anything else keeps the default.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}")));
    const QString period = settings.Value(kAutoSendPeriodKey).toString();
    if (digits.match(period).hasMatch())
        Control<QLineEdit>(m_window, kAutoSendPeriod)->setText(period);
    Control<QCheckBox>(m_window, kSendOnEnter)->setChecked(settings.Flag(kSendOnEnterKey, true));
    if (const std::optional<int> megabytes = ParseViewLimitMb(settings.Value(kViewLimitKey).toString()))
        SetViewLimit(qint64(*megabytes) << 20);
}

void TerminalPanel::Keep(ProgramSettings& settings) const
{
    settings.SetValue(kReceiveHexKey, Control<QRadioButton>(m_window, kReceiveHex)->isChecked());
    settings.SetValue(kSendHexKey, m_sendBox->HexInput());
    settings.SetValue(kAutoSendPeriodKey, Control<QLineEdit>(m_window, kAutoSendPeriod)->text());
    settings.SetValue(kSendOnEnterKey, Control<QCheckBox>(m_window, kSendOnEnter)->isChecked());
}

void TerminalPanel::SetStampsShown(bool shown)
{
    m_receiveView->SetStampsShown(shown);
}

void TerminalPanel::Lock(bool lock)
{
    m_locked = lock;
    m_sendBox->setEnabled(!lock);
    Item(kAutoSendPeriod)->setEnabled(!lock);
    Item(kSend)->setEnabled(!lock && m_session.IsOpen());
    Item(kAutoSend)->setEnabled(!lock && m_session.IsOpen());
}

void TerminalPanel::PortOpened()
{
    Item(kSend)->setEnabled(!m_locked);
    Item(kAutoSend)->setEnabled(!m_locked);
}

void TerminalPanel::PortClosed()
{
    Item(kSend)->setEnabled(false);
    Item(kAutoSend)->setEnabled(false);
    Control<QCheckBox>(m_window, kAutoSend)->setChecked(false);
    OnAutoSend();
}

// Every 30 ms: the bytes received since the last refresh go to the view with
// their arrival times; the view keeps their positions, so it knows where it
// stands in the buffer, and follows an emptying it did not see (a dialogue's)
// from where the buffer was emptied. The buffer keeps what the view keeps,
// but while a dialogue or query waits for a prompt in it, nothing is dropped
// under it.
void TerminalPanel::RefreshReceiveView()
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
    Control<QLabel>(m_window, kReceivedCount)->setText(tr("已接收 : %1").arg(m_receiveView->BytesCounted()));
}

void TerminalPanel::OnReceiveMode()
{
    m_receiveView->SetHexDisplay(!Control<QRadioButton>(m_window, kReceiveAsc)->isChecked());
}

void TerminalPanel::SetViewLimit(qint64 bytes)
{
    m_receiveView->SetLimit(bytes);
    m_session.Received().SetLimit(m_receiveView->Limit() + kReceivedBeyondView);
}

// While a dialogue or a query waits for the drive's answer in the received
// bytes, clearing empties only the view: the answer may have begun to come.
void TerminalPanel::OnClearReceive()
{
    if (!m_runner.Running()) {
        EmptyReceived();
        return;
    }
    m_viewFed.invalidate();
    RefreshReceiveView();  // what has come so far is cleared too
    m_receiveView->ClearShown();
}

void TerminalPanel::OnSendModeHex()
{
    if (m_sendBox->HexInput())
        return;
    m_sendBox->SetHexInput(true);
    m_sendBox->SetWindowText(HexTextFromText(m_sendBox->WindowText()));
    Item(kAddCrc)->setEnabled(true);
}

void TerminalPanel::OnSendModeAsc()
{
    if (!m_sendBox->HexInput())
        return;
    m_sendBox->SetHexInput(false);
    m_sendBox->SetWindowText(TextFromHexText(m_sendBox->WindowText()));
    auto* crc = Control<QCheckBox>(m_window, kAddCrc);
    crc->setChecked(false);
    crc->setEnabled(false);
}

void TerminalPanel::Send()
{
    if (!Item(kSend)->isEnabled())
        return;
    const QString text = m_sendBox->WindowText();
    SendCounted(m_sendBox->HexInput() ? ParseHexText(text) : LineBytes(text));
    if (!m_sendBox->HexInput())
        m_sendBox->History().Add(text.endsWith(QStringLiteral("\r\n")) ? text.chopped(2) : text);
    if (!Control<QCheckBox>(m_window, kAutoSend)->isChecked())
        m_sendBox->clear();
}

void TerminalPanel::OnAutoSend()
{
    if (Control<QCheckBox>(m_window, kAutoSend)->isChecked())
        m_timers.SetTimer(TIMER_AUTOSEND, ReadNumber(Control<QLineEdit>(m_window, kAutoSendPeriod)->text()));
    else
        m_timers.KillTimer(TIMER_AUTOSEND);
}

// AutoSend skips a period while what it sent before still waits to go out:
// a line slower than the period (or a drive holding it with XOFF) never
// builds a backlog, and a page's command waits behind one text at most.
void TerminalPanel::OnAutoSendTick()
{
    if (!m_locked && !m_session.OutputPending())
        Send();
}

void TerminalPanel::OnAddCrc()
{
    const QString text = m_sendBox->WindowText();
    m_sendBox->SetWindowText(Control<QCheckBox>(m_window, kAddCrc)->isChecked() ? AddCrcText(text) : RemoveCrcText(text));
}

void TerminalPanel::ClearSend()
{
    m_sendBox->clear();
    m_session.ResetSentCount();
    ShowSentCount();
}

void TerminalPanel::ShowSentCount()
{
    auto* label = Control<QLabel>(m_window, kSentCount);
    const QString text = tr("已發送 : %1").arg(m_session.SentCount());
    if (label->text() != text)
        label->setText(text);
}
