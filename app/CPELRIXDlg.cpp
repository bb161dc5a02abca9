#include "app/CPELRIXDlg.h"

#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/CModbusMasterDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/CPlotDlg.h"
#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "app/DocumentPaths.h"
#include "app/ElidingLabel.h"
#include "app/VersionText.h"
#include "core/NetworkFailure.h"
#include "pages/CBtnDwonUp.h"
#include "platform/ComboList.h"
#include "platform/DebugOutput.h"
#include "platform/NumberReading.h"
#include "platform/Shell.h"
#include "platform/TabControl.h"
#include "platform/TemplateBuilder.h"
#include "serial/DeviceInfo.h"
#include "serial/PortMap.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

using namespace ids::mainwin;

namespace {

constexpr int kAboutCommand = 16;
constexpr int kExitCommand = 32772;
constexpr int kSaveReceiveCommand = 32773;
constexpr int kSaveSendCommand = 32774;
constexpr int kSampleProgramsCommand = 32823;
// The parameter tools' menu, after the menus of the menu resource.
constexpr int kSaveDriveParametersCommand = 32900;
constexpr int kCompareWithFileCommand = 32901;
constexpr int kShowStampsCommand = 32910;
constexpr int kStatusHistoryCommand = 32911;
constexpr int kModbusMasterCommand = 32930;
constexpr int kPlotCommand = 32931;
constexpr int kNetworkPortsCommand = 32932;

const QString kClose = QStringLiteral("關閉");
const QString kOpen = QStringLiteral("開啟");

}  // namespace

CPELRIXDlg::CPELRIXDlg(QWidget* parent)
    : QDialog(parent), m_icon(AppIcon()), m_timers([this](int id) { OnTimer(id); }, this)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_menuBar = new QMenuBar(this);
    const res::Dialog& dialog = res::DialogTemplate(102);
    m_menuBar->setFont(DialogFont(dialog.font, dialog.pointSize));
    BuildMenu(m_menuBar);
    const int menuHeight = m_menuBar->sizeHint().height();
    BuildFromTemplate(
        this, dialog,
        [](const res::Control& control, QWidget* parent) -> QWidget* {
            if (control.id == kReceiveView)
                return new CReceiveView(parent);
            if (control.id == kSendBox)
                return new CEditStrHex(parent);
            if (control.id == kStatus)
                return new ElidingLabel(QString::fromUtf8(control.text), parent);
            return nullptr;
        },
        menuHeight);
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    // The template's size is the smallest; the window may grow from it.
    m_defaultSize = size();
    setMinimumSize(m_defaultSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_portList = Control<ComboList>(this, kPortList);
    m_baudList = Control<ComboList>(this, kBaudList);
    m_dataBitsList = Control<ComboList>(this, kDataBitsList);
    m_stopBitsList = Control<ComboList>(this, kStopBitsList);
    m_parityList = Control<ComboList>(this, kParityList);
    m_flowList = Control<ComboList>(this, kFlowList);
    m_receiveView = Control<CReceiveView>(this, kReceiveView);
    m_sendBox = Control<CEditStrHex>(this, kSendBox);
    m_tabCtrl = Control<TabControl>(this, kTabs);
    // The counters change with every refresh under a stream: opaque, they are
    // drawn alone instead of with the group box behind them.
    for (int id : {kReceivedCount, kSentCount})
        Control(this, id)->setAutoFillBackground(true);

    connect(Control<QPushButton>(this, kRefresh), &QPushButton::clicked, this, [this] { ListPorts(m_portList); });
    connect(Control<QPushButton>(this, kOpenClose), &QPushButton::clicked, this, &CPELRIXDlg::OnOpenClose);
    connect(Control<QPushButton>(this, kClearReceived), &QPushButton::clicked, this, &CPELRIXDlg::OnClearReceive);
    connect(Control<QPushButton>(this, kClearSend), &QPushButton::clicked, this, &CPELRIXDlg::OnClearSend);
    connect(Control<QPushButton>(this, kSend), &QPushButton::clicked, this, &CPELRIXDlg::OnSend);
    connect(Control<QRadioButton>(this, kReceiveAsc), &QRadioButton::clicked, this, &CPELRIXDlg::OnReceiveMode);
    connect(Control<QRadioButton>(this, kReceiveHex), &QRadioButton::clicked, this, &CPELRIXDlg::OnReceiveMode);
    connect(Control<QRadioButton>(this, kSendAsc), &QRadioButton::clicked, this, &CPELRIXDlg::OnSendModeAsc);
    connect(Control<QRadioButton>(this, kSendHex), &QRadioButton::clicked, this, &CPELRIXDlg::OnSendModeHex);
    connect(Control<QCheckBox>(this, kAutoSend), &QCheckBox::clicked, this, &CPELRIXDlg::OnAutoSend);
    connect(Control<QCheckBox>(this, kAddCrc), &QCheckBox::clicked, this, &CPELRIXDlg::OnAddCrc);
    connect(Control<QPushButton>(this, kCancel), &QPushButton::clicked, this, &CPELRIXDlg::OnExit);
    connect(Control<QPushButton>(this, kCancelDialogue), &QPushButton::clicked, this, &CPELRIXDlg::CancelDialogue);
    connect(m_tabCtrl, &QTabBar::currentChanged, this, &CPELRIXDlg::OnTabChange);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_menuBar)
            m_defaultLayout.append({child, child->geometry()});
    }
    m_zones.receiveView = m_receiveView->geometry();
    m_zones.sendBox = m_sendBox->geometry();
    for (const QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (group->title() == QLatin1String("COM"))
            m_zones.comGroupTop = group->geometry().top();
    }
    m_zones.tabLeft = m_tabCtrl->geometry().left();

    // The reader thread reports a lost device; the window reacts on its own thread.
    m_session.SetDeviceLostHandler(
        [this] { QMetaObject::invokeMethod(this, &CPELRIXDlg::OnPortLost, Qt::QueuedConnection); });
    connect(&m_runner, &DialogueRunner::PortReopened, this, &CPELRIXDlg::OnPortReopened);
    // A network port's open waits for its server on the dialogues' thread;
    // a cancel gives the wait up.
    m_session.SetOpenPump([this] { return !m_runner.Stopping(); });

    OnInitDialog();
}

CPELRIXDlg::~CPELRIXDlg()
{
    m_timers.KillTimer(TIMER_RX_VIEW);
    m_timers.KillTimer(TIMER_AUTOSEND);
    m_session.Close();
    m_session.SetTap(nullptr);
}

void CPELRIXDlg::BuildMenu(QMenuBar* menuBar)
{
    // Each entry's parent is the popup of the nearest earlier entry one level up.
    QList<QMenu*> popups;
    const std::span<const res::MenuEntry> entries = res::Menu(129);
    for (size_t i = 0; i < entries.size(); ++i) {
        const res::MenuEntry& entry = entries[i];
        popups.resize(entry.depth);
        QWidget* parent = entry.depth == 0 ? static_cast<QWidget*>(menuBar) : popups.back();
        const bool isPopup = i + 1 < entries.size() && entries[i + 1].depth > entry.depth;
        if (!entry.text) {
            static_cast<QMenu*>(parent)->addSeparator();
        } else if (isPopup) {
            auto* popup = new QMenu(QString::fromUtf8(entry.text), parent);
            parent->addAction(popup->menuAction());
            popups.append(popup);
        } else {
            auto* action = new QAction(QString::fromUtf8(entry.text), parent);
            action->setObjectName(QString::number(entry.id));
            connect(action, &QAction::triggered, this, [this, id = entry.id] { OnCommand(id); });
            parent->addAction(action);
        }
    }

    auto* tools = menuBar->addMenu(QStringLiteral("工具"));
    for (const auto& [id, text] : {std::pair{kSaveDriveParametersCommand, "儲存驅動器參數…"},
                                   std::pair{kCompareWithFileCommand, "與檔案比較…"}}) {
        QAction* action = tools->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
    AddLogMenu(tools);
    tools->addSeparator();
    QAction* stamps = tools->addAction(QStringLiteral("顯示時間戳記"));
    stamps->setObjectName(QString::number(kShowStampsCommand));
    stamps->setCheckable(true);
    connect(stamps, &QAction::toggled, this, [this](bool shown) { m_receiveView->SetStampsShown(shown); });
    tools->addSeparator();
    QAction* history = tools->addAction(QStringLiteral("最近的狀態…"));
    history->setObjectName(QString::number(kStatusHistoryCommand));
    connect(history, &QAction::triggered, this, [this] { OnCommand(kStatusHistoryCommand); });
    tools->addSeparator();
    QAction* modbus = tools->addAction(QStringLiteral("Modbus 主站…"));
    modbus->setObjectName(QString::number(kModbusMasterCommand));
    connect(modbus, &QAction::triggered, this, [this] {
        auto* master = findChild<CModbusMasterDlg*>();
        if (!master) {
            master = new CModbusMasterDlg(this);
            if (auto* plot = findChild<CPlotDlg*>())
                plot->Follow(master);
        }
        master->show();
        master->raise();
    });
    QAction* plotAction = tools->addAction(QStringLiteral("即時圖表…"));
    plotAction->setObjectName(QString::number(kPlotCommand));
    connect(plotAction, &QAction::triggered, this, [this] {
        auto* plot = findChild<CPlotDlg*>();
        if (!plot) {
            plot = new CPlotDlg(m_session.Received(), this);
            if (auto* master = findChild<CModbusMasterDlg*>())
                plot->Follow(master);
        }
        plot->show();
        plot->raise();
    });
    tools->addSeparator();
    QAction* network = tools->addAction(QStringLiteral("網路通訊埠…"));
    network->setObjectName(QString::number(kNetworkPortsCommand));
    connect(network, &QAction::triggered, this, [this] { OnCommand(kNetworkPortsCommand); });

    // Linux windows have no system menu a program can extend: the About item
    // goes to the end of the first menu instead.
    const char* aboutText = res::String(101);
    if (aboutText && *aboutText && !menuBar->actions().isEmpty()) {
        QMenu* fileMenu = menuBar->actions().constFirst()->menu();
        fileMenu->addSeparator();
        QAction* about = fileMenu->addAction(QString::fromUtf8(aboutText));
        about->setObjectName(QString::number(kAboutCommand));
        connect(about, &QAction::triggered, this, [this] { OnCommand(kAboutCommand); });
    }
}

void CPELRIXDlg::OnInitDialog()
{
    setWindowIcon(m_icon);
    setWindowTitle(QStringLiteral("KORVANT設定器 - ") + GetVersionText());
    ListPorts(m_portList);
    m_baudList->setCurrentIndex(1);
    m_dataBitsList->setCurrentIndex(1);
    m_stopBitsList->setCurrentIndex(0);
    m_parityList->setCurrentIndex(0);
    m_flowList->setCurrentIndex(1);
    Control<QCheckBox>(this, kSendOnEnter)->setChecked(true);
    ShowStatus(m_portList->count() > 0 ? QStringLiteral("未連線") : QStringLiteral("未找到通訊埠"));
    Control<QRadioButton>(this, kReceiveAsc)->setChecked(true);
    Control<QRadioButton>(this, kSendAsc)->setChecked(true);
    Control<QLineEdit>(this, kAutoSendPeriod)->setText(QStringLiteral("1000"));
    m_timers.SetTimer(TIMER_RX_VIEW, 30);
    OnClearSend();

    const QSignalBlocker quiet(m_tabCtrl);  // the tab change runs once, below
    for (const char* text : {"通訊模式", "參數設定", "參數設定2", "馬達機種設定", "Modbos測試"})
        m_tabCtrl->addTab(QString::fromUtf8(text));
    const QRect pageRect = m_tabCtrl->PageRect();
    for (CTabPage* page : {static_cast<CTabPage*>(&m_tab1), static_cast<CTabPage*>(&m_tab2),
                           static_cast<CTabPage*>(&m_tab3), static_cast<CTabPage*>(&m_tab4),
                           static_cast<CTabPage*>(&m_tab5)}) {
        page->setParent(m_tabCtrl);
        page->setGeometry(pageRect);
        page->show();
        page->SetOwner(this);
    }
    // The motion page's jog buttons stop on their own only when released on
    // the motor model page.
    for (int id : {ids::motion::kJogForward, ids::motion::kJogReverse}) {
        Control<CBtnDwonUp>(&m_tab1, id)->SetOwner(this);
        Control<CBtnDwonUp>(&m_tab1, id)->SetStopOnRelease(false);
        Control<CBtnDwonUp>(&m_tab3, id)->SetOwner(this);
    }
    OnTabChange();
}

void CPELRIXDlg::ListPorts(ComboList* list)
{
    list->clear();
    PortMap& ports = PortMap::Current();
    ports.Refresh();
    // Each entry keeps its COM name as its text; its tooltip names the device.
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (ports.Exists(number)) {
            const int index = list->AddString(QStringLiteral("COM%1").arg(number));
            list->setItemData(index, DescribeSerialDevice(ports.DevicePath(number)).Description(), Qt::ToolTipRole);
        }
    }
    if (list != m_portList)
        return;
    if (list->count() > 0) {
        list->setCurrentIndex(0);
        ShowStatus(QStringLiteral("OK!"));
    } else {
        ShowStatus(QStringLiteral("No COM Found!"));
    }
}

std::optional<PortSettings> CPELRIXDlg::ChosenPortSettings(int baudOverride)
{
    if (m_portList->currentIndex() < 0) {
        ShowOpenFailure(QStringLiteral("沒有選擇通訊埠"), QStringLiteral("請接上轉換器，然後按「重整」。"), false);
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
    if (m_tab4.HeldPort() == settings.portNumber) {
        ShowOpenFailure(QStringLiteral("COM%1 正由 Modbos測試 使用中").arg(settings.portNumber),
                        QStringLiteral("請先在 Modbos測試 頁按「停止測試」。"), false);
        return std::nullopt;
    }
    return settings;
}

void CPELRIXDlg::OpenPort(const PortSettings& settings, const std::function<void(bool opened)>& then)
{
    if (!PortMap::Current().IsNetworkPort(settings.portNumber)) {
        then(m_session.Open(settings));
        return;
    }
    const bool comGroup = Control(this, kPortList)->isEnabled();
    const bool started = StartDialogue(
        DialogueKind::PortOpening,
        [this, settings](DialogueHost&) { return m_session.Open(settings) ? DialogueEnding::Confirmed : DialogueEnding::OpenFailed; },
        [this, then, comGroup](const DialogueOutcome&) {
            Control(this, kOpenClose)->setEnabled(true);
            EnableComGroup(comGroup);
            then(m_session.IsOpen());
        });
    if (started) {
        EnableComGroup(false);
        Control(this, kOpenClose)->setEnabled(false);
    }
}

void CPELRIXDlg::ShowOpenResult(bool opened)
{
    if (!opened) {
        ShowSessionOpenFailure();
        return;
    }
    m_receiveView->EmptyAt(m_session.Received().EmptiedAt());
    ShowPortOpened();
}

// A network port's server may not have confirmed every setting; the status
// line says which.
void CPELRIXDlg::ShowPortOpened()
{
    const PortSettings settings = m_session.Settings();
    const int port = settings.portNumber;
    m_openedDevice = DescribeSerialDevice(PortMap::Current().DevicePath(port));
    Control(this, kSend)->setEnabled(!m_dialogueRunning);
    Control(this, kAutoSend)->setEnabled(!m_dialogueRunning);
    QString text = QStringLiteral("COM%1 已開啟").arg(port);
    const QString unconfirmed = UnconfirmedSettingsText(settings, m_session.Port().LastUnconfirmedSettings());
    if (PortMap::Current().IsNetworkPort(port) && !unconfirmed.isEmpty())
        text += QStringLiteral("（%1）").arg(unconfirmed);
    ShowStatus(text);
}

void CPELRIXDlg::ShowSessionOpenFailure()
{
    const OpenFailure failure = m_session.LastFailure();
    ShowOpenFailure(failure.reason, failure.remedy,
                    failure.kind == OpenFailureKind::NoPermission || failure.kind == OpenFailureKind::HeldByOther);
}

// The dialogue closed the port and opened it again for the loader, or had a
// network port switch its settings on the same connection: said as a close
// and an open of the user's would say it. A switch that failed closed the
// port.
void CPELRIXDlg::OnPortReopened(bool opened, bool inPlace)
{
    if (!inPlace || !m_session.IsOpen())
        ShowPortClosed();
    if (opened)
        ShowPortOpened();
    else
        ShowSessionOpenFailure();
}

// "開啟失敗" as always; why, and what to do about it, in its tooltip and the
// debugger output, and in a box where the user has something to do first.
void CPELRIXDlg::ShowOpenFailure(const QString& reason, const QString& remedy, bool tellTheUser)
{
    ShowStatus(QStringLiteral("開啟失敗"));
    const QString why = remedy.isEmpty() ? reason : reason + QStringLiteral("\n") + remedy;
    Control(this, kStatus)->setToolTip(why);
    if (tellTheUser)
        Shell::Current().ShowMessage(this, why);
}

void CPELRIXDlg::ClosePort()
{
    m_session.Close();
    ShowPortClosed();
}

void CPELRIXDlg::ShowPortClosed()
{
    Control(this, kSend)->setEnabled(false);
    Control(this, kAutoSend)->setEnabled(false);
    Control<QCheckBox>(this, kAutoSend)->setChecked(false);
    OnAutoSend();
    ShowStatus(QStringLiteral("未連線"));
}

void CPELRIXDlg::EmptyReceived()
{
    ReceivedBytes& received = m_session.Received();
    received.Clear();
    m_receiveView->EmptyAt(received.EmptiedAt());
}

// A close while a dialogue runs stops it; the port closes once it has.
void CPELRIXDlg::OnOpenClose()
{
    StopWatching();  // the user takes over
    m_lostEnding.clear();
    auto* button = Control<QPushButton>(this, kOpenClose);
    if (button->text() == kClose) {
        if (m_runner.Running()) {
            m_closeAfterDialogue = true;
            m_runner.Cancel();
            return;
        }
        ClosePortAsAsked();
        return;
    }
    const std::optional<PortSettings> settings = ChosenPortSettings();
    if (!settings)
        return;
    OpenPort(*settings, [this](bool opened) {
        ShowOpenResult(opened);
        if (!opened)
            return;
        Control<QPushButton>(this, kOpenClose)->setText(kClose);
        EnableComGroup(false);
        if (CTabPage* page = CurrentPage())
            page->UploadParameters();
    });
}

void CPELRIXDlg::OnNetworkPorts()
{
    CNetworkPortsDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list is refreshed where it can be chosen from: an open port's
    // entry stays as it was opened.
    if (m_portList->isEnabled())
        ListPorts(m_portList);
}

void CPELRIXDlg::ClosePortAsAsked()
{
    Control<QPushButton>(this, kOpenClose)->setText(kOpen);
    EnableComGroup(true);
    ClosePort();
}

void CPELRIXDlg::ClosePortForUpdate()
{
    if (Control<QPushButton>(this, kOpenClose)->text() == kClose)
        OnOpenClose();
}

// After the firmware update the port may be open at the loader's speed: the
// COM group says so, and offers to close it.
void CPELRIXDlg::ShowPortState()
{
    const bool open = m_session.IsOpen();
    Control<QPushButton>(this, kOpenClose)->setText(open ? kClose : kOpen);
    EnableComGroup(!open);
    if (!open)
        return;
    const PortSettings& settings = m_session.Settings();
    m_baudList->setCurrentText(QString::number(settings.baud));
    m_flowList->setCurrentIndex(settings.flowControl);
}

// The reader thread found the device gone (a USB converter unplugged): the
// window goes back to the closed state and says which port was lost. While
// a dialogue runs the port is its own: it notices the loss itself, and the
// window closes the port once it has ended.
void CPELRIXDlg::OnPortLost()
{
    if (m_runner.Running() || !m_session.IsOpen() || !m_session.DeviceLost())
        return;  // a dialogue's still, already closed, or opened again since
    Control<QPushButton>(this, kOpenClose)->setText(kOpen);
    EnableComGroup(true);
    ClosePort();
    ShowStatus(QStringLiteral("COM%1 已斷線").arg(m_session.Settings().portNumber));
    if (PortMap::Current().IsNetworkPort(m_session.Settings().portNumber))
        Control(this, kStatus)->setToolTip(LostConnectionText(m_session.Port().LostError()));
    WatchForReturn();
}

void CPELRIXDlg::EnableComGroup(bool enable)
{
    for (int id : {kPortList, kBaudList, kDataBitsList, kStopBitsList, kParityList, kFlowList, kRefresh})
        Control(this, id)->setEnabled(enable);
}

int CPELRIXDlg::TerminalPort() const
{
    return m_session.IsOpen() ? m_session.Settings().portNumber : 0;
}

std::array<CTabPage*, 5> CPELRIXDlg::PagesInTabOrder()
{
    return {&m_tab1, &m_tab2, &m_tab5, &m_tab3, &m_tab4};
}

CTabPage* CPELRIXDlg::CurrentPage()
{
    const int index = m_tabCtrl->currentIndex();
    return index >= 0 && index < 5 ? PagesInTabOrder()[index] : nullptr;
}

void CPELRIXDlg::OnTabChange()
{
    EmptyReceived();
    CTabPage* shown = CurrentPage();
    if (!shown)
        return;
    for (CTabPage* page : PagesInTabOrder()) {
        if (page != shown)
            page->ShowWindow(false);
    }
    shown->ShowWindow(true);
}

void CPELRIXDlg::OnTimer(int id)
{
    switch (id) {
    case TIMER_RX_VIEW:
        RefreshReceiveView();
        ShowSentCount();  // the count follows the bytes as they go out
        CheckLog();
        break;
    case TIMER_AUTOSEND:
        OnAutoSendTick();
        break;
    case TIMER_REPLY_BLOCK:
        CaptureReplyBlock();
        break;
    case TIMER_ENTER_SEND:
        m_timers.KillTimer(TIMER_ENTER_SEND);
        OnSend();
        break;
    case TIMER_RECONNECT:
        OnReconnectTick();
        break;
    }
}

void CPELRIXDlg::OnCommand(int id)
{
    if (m_dialogueRunning)
        return;  // the menus are locked while a dialogue runs
    if ((id & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    } else if (id == kExitCommand) {
        OnExit();
    } else if (id == kSaveReceiveCommand) {
        OnSaveReceive();
    } else if (id == kSaveSendCommand) {
        OnSaveSend();
    } else if (id == kSampleProgramsCommand) {
        OnSamplePrograms();
    } else if (id == kSaveDriveParametersCommand) {
        OnSaveDriveParameters();
    } else if (id == kCompareWithFileCommand) {
        OnCompareWithFile();
    } else if (id == kStartLogCommand) {
        OnStartLog(SessionLog::Form::Marked);
    } else if (id == kStartPlainLogCommand) {
        OnStartLog(SessionLog::Form::Plain);
    } else if (id == kStopLogCommand) {
        OnStopLog();
    } else if (id == kStatusHistoryCommand) {
        OnShowStatusHistory();
    } else if (id == kNetworkPortsCommand) {
        OnNetworkPorts();
    } else if (const char* document = DocumentPath(id)) {
        OpenDocument(QString::fromUtf8(document));
    }
}

bool CPELRIXDlg::OnExit()
{
    StopWatching();
    if (m_runner.Running()) {
        // The running dialogue stops at its next step; the program ends
        // right after it.
        m_exitRequested = true;
        m_runner.Cancel();
        return false;
    }
    m_timers.KillTimer(TIMER_RX_VIEW);
    m_timers.KillTimer(TIMER_AUTOSEND);
    ClosePort();
    done(QDialog::Rejected);
    return true;
}

void CPELRIXDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_defaultLayout.isEmpty())
        return;  // still being built
    const int dx = width() - m_defaultSize.width();
    const int dy = height() - m_defaultSize.height();
    for (const auto& [control, original] : m_defaultLayout)
        control->setGeometry(StretchedRect(original, m_zones, dx, dy));
    m_menuBar->setFixedWidth(width());
    const QRect pageRect = m_tabCtrl->PageRect();
    for (CTabPage* page : PagesInTabOrder())
        page->setGeometry(pageRect);
}

void CPELRIXDlg::closeEvent(QCloseEvent* event)
{
    if (OnExit())
        event->accept();
    else
        event->ignore();
}

void CPELRIXDlg::reject()
{
    OnExit();
}

bool CPELRIXDlg::PreTranslateMessage(QWidget* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        CancelDialogue();  // Escape never closes the window; it stops a running dialogue
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && target == m_sendBox) {
        m_timers.KillTimer(TIMER_ENTER_SEND);
        if (Control<QCheckBox>(this, kSendOnEnter)->isChecked())
            m_timers.SetTimer(TIMER_ENTER_SEND, 10);
    }
    return false;
}

// Every status text is kept in the history, and noted in a session log
// that is running, so that none is lost when the next one replaces it.
void CPELRIXDlg::ShowStatus(const QString& text)
{
    m_status = text;
    auto* status = Control<QLabel>(this, kStatus);
    status->setText(text);
    status->setToolTip({});
    m_statusHistory.Add(text);
    m_log.Note(text);
}

void CPELRIXDlg::OnShowStatusHistory()
{
    ShowStatusHistory(this, m_statusHistory);
}

void CPELRIXDlg::ShowProgress(const QString& text)
{
    Control<QLabel>(this, kStatus)->setText(text);
}

void CPELRIXDlg::EndProgress()
{
    Control<QLabel>(this, kStatus)->setText(m_status);
}
