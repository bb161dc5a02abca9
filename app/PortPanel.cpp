#include "app/PortPanel.h"

#include "app/ProgramSettings.h"
#include "app/StatusLine.h"
#include "app/TerminalPanel.h"
#include "core/NetworkFailure.h"
#include "core/Session.h"
#include "platform/ComboList.h"
#include "platform/DebugOutput.h"
#include "platform/NumberReading.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "platform/TimerHost.h"
#include "resources/ControlIds.h"
#include "serial/PortMap.h"

#include <QCheckBox>
#include <QPushButton>

using namespace ids::mainwin;

namespace {

// The open/close button's captions, translated where they are shown.
const char* const kClose = QT_TRANSLATE_NOOP("PortPanel", "關閉");
const char* const kOpen = QT_TRANSLATE_NOOP("PortPanel", "開啟");
constexpr int kWatchPeriodMs = 500;
const QString kFlowControlKey = QStringLiteral("comPort/flowControl");
const QString kAutoReconnectKey = QStringLiteral("comPort/autoReconnect");

}  // namespace

PortPanel::PortPanel(QWidget* window, Session& session, DialogueRunner& runner, TimerHost& timers, StatusLine& status,
                     TerminalPanel& terminal, Hooks hooks)
    : QObject(window),
      m_window(window),
      m_session(session),
      m_runner(runner),
      m_timers(timers),
      m_status(status),
      m_terminal(terminal),
      m_hooks(std::move(hooks)),
      m_portList(Control<ComboList>(window, kPortList)),
      m_baudList(Control<ComboList>(window, kBaudList)),
      m_dataBitsList(Control<ComboList>(window, kDataBitsList)),
      m_stopBitsList(Control<ComboList>(window, kStopBitsList)),
      m_parityList(Control<ComboList>(window, kParityList)),
      m_flowList(Control<ComboList>(window, kFlowList))
{
    connect(Control<QPushButton>(window, kRefresh), &QPushButton::clicked, this, [this] { ListPorts(m_portList); });
    connect(Control<QPushButton>(window, kOpenClose), &QPushButton::clicked, this, &PortPanel::OnOpenClose);
    // The reader thread reports a lost device; the panel reacts on its own thread.
    m_session.SetDeviceLostHandler(
        [this] { QMetaObject::invokeMethod(this, &PortPanel::OnPortLost, Qt::QueuedConnection); });
    connect(&m_runner, &DialogueRunner::PortReopened, this, &PortPanel::OnPortReopened);
}

QWidget* PortPanel::Item(int id) const
{
    return Control(m_window, id);
}

void PortPanel::Start()
{
    ListPorts(m_portList);
    m_baudList->setCurrentIndex(1);
    m_dataBitsList->setCurrentIndex(1);
    m_stopBitsList->setCurrentIndex(0);
    m_parityList->setCurrentIndex(0);
    m_flowList->setCurrentIndex(1);
    m_status.Show(m_portList->count() > 0 ? tr("未連線") : tr("未找到通訊埠"));
}

std::array<std::pair<const char*, ComboList*>, 5> PortPanel::KeptLists() const
{
    return {{{"comPort/port", m_portList},
             {"comPort/baud", m_baudList},
             {"comPort/dataBits", m_dataBitsList},
             {"comPort/stopBits", m_stopBitsList},
             {"comPort/parity", m_parityList}}};
}

// The lists the line settings are read from by their texts keep their
// entry's text, which stays what it is when a list changes its order; the
// flow control, read by its place in the list, keeps that.
void PortPanel::Restore(const ProgramSettings& settings)
{
    for (const auto& [key, list] : KeptLists()) {
        const int index = list->findText(settings.Value(QLatin1String(key)).toString());
        if (index >= 0)
            list->setCurrentIndex(index);
    }
    bool ok = false;
    const int flow = settings.Value(kFlowControlKey).toInt(&ok);
    if (ok && flow >= 0 && flow < m_flowList->count())
        m_flowList->setCurrentIndex(flow);
    Control<QCheckBox>(m_window, kAutoReconnect)->setChecked(settings.Flag(kAutoReconnectKey, false));
}

// No port listed at the end (a converter unplugged) leaves the one kept.
void PortPanel::Keep(ProgramSettings& settings) const
{
    for (const auto& [key, list] : KeptLists()) {
        if (list->currentIndex() >= 0)
            settings.SetValue(QLatin1String(key), list->currentText());
    }
    settings.SetValue(kFlowControlKey, m_flowList->currentIndex());
    settings.SetValue(kAutoReconnectKey, Control<QCheckBox>(m_window, kAutoReconnect)->isChecked());
}

void PortPanel::OnTimer(int id)
{
    if (id == TIMER_RECONNECT)
        OnReconnectTick();
}

// Each entry keeps its COM name as its text; its tooltip names the device.
void PortPanel::FillList(ComboList* list)
{
    list->clear();
    PortMap& ports = PortMap::Current();
    ports.Refresh();
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (ports.Exists(number)) {
            const int index = list->AddString(QStringLiteral("COM%1").arg(number));
            list->setItemData(index, DescribeSerialDevice(ports.DevicePath(number)).Description(), Qt::ToolTipRole);
        }
    }
}

void PortPanel::ListPorts(ComboList* list)
{
    FillList(list);
    if (list != m_portList)
        return;
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        m_status.Show(QStringLiteral("OK!"));
    } else {
        m_status.Show(QStringLiteral("No COM Found!"));
    }
}

// While the port is open (or opening) the status line keeps saying so, and
// the open port's entry stays, also when its address is no longer listed.
void PortPanel::RefreshList()
{
    const QString chosen = m_portList->currentText();
    const bool inUse = !m_portList->isEnabled();
    if (inUse)
        FillList(m_portList);
    else
        ListPorts(m_portList);
    if (const int kept = m_portList->findText(chosen); kept >= 0)
        m_portList->setCurrentIndex(kept);
    else if (inUse && !chosen.isEmpty())
        m_portList->setCurrentIndex(m_portList->AddString(chosen));
}

std::optional<PortSettings> PortPanel::ChosenSettings(int baudOverride)
{
    if (m_portList->currentIndex() < 0) {
        ShowOpenFailure(tr("沒有選擇通訊埠"), tr("請接上轉換器，然後按「重整」。"), false);
        return std::nullopt;
    }
    PortSettings settings;
    settings.portNumber = ReadNumber(QStringView(m_portList->currentText()).mid(3));
    settings.flowControl = m_flowList->currentIndex();
    if (baudOverride <= 0)
        settings.baud = ReadNumber(m_baudList->currentText());
    settings.dataBits = ReadNumber(m_dataBitsList->currentText());
    settings.stopBits = ReadNumber(m_stopBitsList->currentText());
    const QString parityText = m_parityList->currentText();
    settings.parity = parityText.isEmpty() ? '\0' : parityText[0].toLatin1();
    if (baudOverride > 0)
        settings = AtLoaderSpeed(settings, baudOverride);

    // Two masters on one line would split the drive's answers between them.
    if (m_hooks.modbusPort() == settings.portNumber) {
        ShowOpenFailure(tr("COM%1 正由 Modbos測試 使用中").arg(settings.portNumber),
                        tr("請先在 Modbos測試 頁按「停止測試」。"), false);
        return std::nullopt;
    }
    return settings;
}

void PortPanel::OpenPort(const PortSettings& settings, const std::function<void(bool opened)>& then)
{
    if (!PortMap::Current().IsNetworkPort(settings.portNumber)) {
        then(m_session.Open(settings));
        return;
    }
    const bool comGroup = Item(kPortList)->isEnabled();
    const bool started = m_hooks.startOpening(
        [this, settings](DialogueHost&) {
            return m_session.Open(settings) ? DialogueEnding::Confirmed : DialogueEnding::OpenFailed;
        },
        [this, then, comGroup](const DialogueOutcome&) {
            Item(kOpenClose)->setEnabled(true);
            EnableComGroup(comGroup);
            then(m_session.IsOpen());
        });
    if (started) {
        EnableComGroup(false);
        Item(kOpenClose)->setEnabled(false);
        // Until the dialogue's end puts the status back.
        m_status.ShowProgress(tr("COM%1：正在連線到 %2…")
                                  .arg(settings.portNumber)
                                  .arg(PortMap::Current().DevicePath(settings.portNumber)));
    }
}

void PortPanel::ShowOpenResult(bool opened)
{
    if (!opened) {
        ShowSessionOpenFailure();
        return;
    }
    m_terminal.ViewFromEmptying();
    ShowOpened();
}

// A network port's server may not have confirmed every setting; the status
// line says which.
void PortPanel::ShowOpened()
{
    const PortSettings settings = m_session.Settings();
    const int port = settings.portNumber;
    m_openedDevice = DescribeSerialDevice(PortMap::Current().DevicePath(port));
    m_terminal.PortOpened();
    QString text = tr("COM%1 已開啟").arg(port);
    const QString unconfirmed = UnconfirmedSettingsText(settings, m_session.Port().LastUnconfirmedSettings());
    if (PortMap::Current().IsNetworkPort(port) && !unconfirmed.isEmpty())
        text += tr("（%1）").arg(unconfirmed);
    m_status.Show(text);
}

void PortPanel::ShowSessionOpenFailure()
{
    const OpenFailure failure = m_session.LastFailure();
    ShowOpenFailure(failure.reason, failure.remedy,
                    failure.kind == OpenFailureKind::NoPermission || failure.kind == OpenFailureKind::HeldByOther);
}

// The dialogue closed the port and opened it again for the loader, or had a
// network port switch its settings on the same connection: said as a close
// and an open of the user's would say it. A switch that failed closed the
// port.
void PortPanel::OnPortReopened(bool opened, bool inPlace)
{
    if (!inPlace || !m_session.IsOpen())
        ShowClosed();
    if (opened)
        ShowOpened();
    else
        ShowSessionOpenFailure();
}

void PortPanel::ShowOpenFailure(const QString& reason, const QString& remedy, bool tellTheUser)
{
    m_status.Show(tr("開啟失敗"));
    const QString why = remedy.isEmpty() ? reason : reason + QStringLiteral("\n") + remedy;
    m_status.Explain(why);
    if (tellTheUser)
        Shell::Current().ShowMessage(m_window, why);
}

void PortPanel::Close()
{
    m_session.Close();
    ShowClosed();
}

void PortPanel::ShowClosed()
{
    m_terminal.PortClosed();
    m_status.Show(tr("未連線"));
}

// A close while a dialogue runs stops it; the port closes once it has.
void PortPanel::OnOpenClose()
{
    StopWatching();  // the user takes over
    m_lostEnding.clear();
    auto* button = Control<QPushButton>(m_window, kOpenClose);
    if (button->text() == tr(kClose)) {
        if (m_runner.Running()) {
            m_closeAfterDialogue = true;
            m_runner.Cancel();
            return;
        }
        CloseAsAsked();
        return;
    }
    const std::optional<PortSettings> settings = ChosenSettings();
    if (!settings)
        return;
    OpenPort(*settings, [this](bool opened) {
        ShowOpenResult(opened);
        if (!opened)
            return;
        Control<QPushButton>(m_window, kOpenClose)->setText(tr(kClose));
        EnableComGroup(false);
        m_hooks.opened();
    });
}

void PortPanel::CloseAsAsked()
{
    Control<QPushButton>(m_window, kOpenClose)->setText(tr(kOpen));
    EnableComGroup(true);
    Close();
}

void PortPanel::CloseForUpdate()
{
    if (Control<QPushButton>(m_window, kOpenClose)->text() == tr(kClose))
        OnOpenClose();
}

// After the firmware update the port may be open at the loader's speed: the
// COM group says so, and offers to close it.
void PortPanel::ShowState()
{
    const bool open = m_session.IsOpen();
    Control<QPushButton>(m_window, kOpenClose)->setText(tr(open ? kClose : kOpen));
    EnableComGroup(!open);
    if (!open)
        return;
    const PortSettings settings = m_session.Settings();
    m_baudList->setCurrentText(QString::number(settings.baud));
    m_flowList->setCurrentIndex(settings.flowControl);
}

// The reader thread found the device gone (a USB converter unplugged): the
// window goes back to the closed state and says which port was lost. While
// a dialogue runs the port is its own: it notices the loss itself, and the
// port closes once it has ended.
void PortPanel::OnPortLost()
{
    if (m_runner.Running() || !m_session.IsOpen() || !m_session.DeviceLost())
        return;  // a dialogue's still, already closed, or opened again since
    Control<QPushButton>(m_window, kOpenClose)->setText(tr(kOpen));
    EnableComGroup(true);
    Close();
    const int port = m_session.Settings().portNumber;
    m_status.Show(tr("COM%1 已斷線").arg(port));
    if (PortMap::Current().IsNetworkPort(port))
        m_status.Explain(LostConnectionText(m_session.Port()));
    WatchForReturn();
}

void PortPanel::TakeBack()
{
    if (m_runner.Running())
        return;  // the next one (a dialogue that stopped a query) has it now
    if (std::exchange(m_closeAfterDialogue, false) && m_session.IsOpen())
        CloseAsAsked();
    OnPortLost();
}

void PortPanel::EnableComGroup(bool enable)
{
    for (int id : {kPortList, kBaudList, kDataBitsList, kStopBitsList, kParityList, kFlowList, kRefresh})
        Item(id)->setEnabled(enable);
}

int PortPanel::OpenPortNumber() const
{
    return m_session.IsOpen() ? m_session.Settings().portNumber : 0;
}

// With "自動重新連線" checked, a port whose device went away (a USB converter
// unplugged) is watched for, twice a second, and opened again with the same
// line settings once its device is back. A dialogue the loss cut short keeps
// its ending in view: the status line says it again with the reconnection.
void PortPanel::WatchForReturn()
{
    if (!Control<QCheckBox>(m_window, kAutoReconnect)->isChecked())
        return;
    m_lostSettings = m_session.Settings();
    m_timers.SetTimer(TIMER_RECONNECT, kWatchPeriodMs);
}

void PortPanel::StopWatching()
{
    m_timers.KillTimer(TIMER_RECONNECT);
}

void PortPanel::OnReconnectTick()
{
    if (m_runner.Running())
        return;  // the last try still waits for its server
    if (!Control<QCheckBox>(m_window, kAutoReconnect)->isChecked() || m_session.IsOpen()) {
        StopWatching();
        return;
    }
    // A network port is back when its server takes the connection again.
    const bool network = PortMap::Current().IsNetworkPort(m_lostSettings.portNumber);
    QString device = PortMap::Current().DevicePath(m_lostSettings.portNumber);
    if (!network) {
        device = FindReturnedDevice(m_openedDevice);
        if (device.isEmpty())
            return;
        PortMap::Current().SetDevicePath(m_lostSettings.portNumber, device);
    }
    // Just plugged in, a device may not take an open yet (its permissions
    // are still being set): the next look tries again. A try the user
    // cancelled ends the watch.
    OpenPort(m_lostSettings, [this, device](bool opened) {
        if (!opened) {
            if (m_session.LastFailure().kind == OpenFailureKind::Cancelled)
                StopWatching();
            return;
        }
        StopWatching();
        DebugOutput(QStringLiteral("COM%1 back as %2").arg(m_lostSettings.portNumber).arg(device));
        m_terminal.ViewFromEmptying();
        m_terminal.PortOpened();
        ShowState();
        QString text = tr("COM%1 已重新連線").arg(m_lostSettings.portNumber);
        if (!m_lostEnding.isEmpty())
            text += tr("（%1）").arg(std::exchange(m_lostEnding, {}));
        m_status.Show(text);
        // The drive may have changed while it was away (or been replaced).
        m_hooks.reconnected();
    });
}
