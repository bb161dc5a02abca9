#include "app/CPELRIXDlg.h"

#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/CEditStrHex.h"
#include "app/CModbusMasterDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/CPlotDlg.h"
#include "app/CReceiveView.h"
#include "app/DocumentPaths.h"
#include "app/ElidingLabel.h"
#include "app/LanguageMenu.h"
#include "app/PortPanel.h"
#include "app/ProgramSettings.h"
#include "app/SessionLogControl.h"
#include "app/TerminalPanel.h"
#include "app/VersionText.h"
#include "pages/CBtnDwonUp.h"
#include "platform/ComboList.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"
#include "platform/TabControl.h"
#include "platform/TemplateBuilder.h"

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
// The terminal's menu, after the tools.
constexpr int kOpenCloseCommand = 32940;
constexpr int kClearReceiveCommand = 32941;
constexpr int kViewLimitCommand = 32942;
constexpr int kCancelDialogueCommand = 32943;

// The window's keys, each shown on its menu entry. None is a key the
// window's edits take (Enter, Escape, Up and Down in the send box, the
// edits' standard keys such as Ctrl+A, C, V, X, Y, Z and K) or a mnemonic of
// its texts ("(&A)"). While a dialogue runs the menus are locked, and their
// keys with them; Escape stops it.
struct Shortcut {
    int command;
    QKeyCombination key;
};
constexpr Shortcut kShortcuts[] = {
    {kOpenCloseCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_O)},
    {kClearReceiveCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_L)},
    {kSaveReceiveCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_S)},
    {SessionLogControl::kStartCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_R)},
    {SessionLogControl::kStopCommand, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R)},
    {kExitCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_Q)},
};

const QString kStampsKey = QStringLiteral("terminal/timestamps");
const QString kGeometryKey = QStringLiteral("window/geometry");

// A text of the menu resource in the program's language.
QString MenuText(const char* text)
{
    return QCoreApplication::translate("Menu", text);
}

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
        [](const res::Control& control, const QString& text, QWidget* parent) -> QWidget* {
            if (control.id == kReceiveView)
                return new CReceiveView(parent);
            if (control.id == kSendBox)
                return new CEditStrHex(parent);
            if (control.id == kStatus)
                return new ElidingLabel(text, parent);
            return nullptr;
        },
        menuHeight);
    m_menuBar->setGeometry(0, 0, width(), menuHeight);
    // The template's size is the smallest; the window may grow from it.
    m_defaultSize = size();
    setMinimumSize(m_defaultSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_tabCtrl = Control<TabControl>(this, kTabs);
    m_status = std::make_unique<StatusLine>(Control<QLabel>(this, kStatus), m_log);
    m_terminal = new TerminalPanel(this, m_session, m_runner, m_timers);
    m_ports = new PortPanel(this, m_session, m_runner, m_timers, *m_status, *m_terminal,
                            {[this] { return m_tab4.HeldPort(); },
                             [this] {
                                 if (CTabPage* page = CurrentPage())
                                     page->UploadParameters();
                             },
                             [this] { RereadParameters(); },
                             [this](DialogueRunner::Job job, DialogueRunner::Done done) {
                                 return StartDialogue(DialogueKind::PortOpening, std::move(job), std::move(done));
                             }});
    m_logControl = new SessionLogControl(this, m_session, m_log, *m_status);
    AddToolsMenu(m_menuBar);
    AddTerminalMenu(m_menuBar);
    m_language = new LanguageMenu(m_menuBar, this);
    SetShortcuts();

    connect(Control<QPushButton>(this, kCancel), &QPushButton::clicked, this, &CPELRIXDlg::OnExit);
    connect(Control<QPushButton>(this, kCancelDialogue), &QPushButton::clicked, this, &CPELRIXDlg::CancelDialogue);
    connect(m_tabCtrl, &QTabBar::currentChanged, this, &CPELRIXDlg::OnTabChange);

    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != m_menuBar)
            m_defaultLayout.append({child, child->geometry()});
    }
    m_zones.receiveView = Control(this, kReceiveView)->geometry();
    m_zones.sendBox = Control(this, kSendBox)->geometry();
    for (const QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        if (group->title() == QLatin1String("COM"))
            m_zones.comGroupTop = group->geometry().top();
    }
    m_zones.tabLeft = m_tabCtrl->geometry().left();

    // A network port's open waits for its server on the dialogues' thread;
    // a cancel gives the wait up.
    m_session.SetOpenPump([this] { return !m_runner.Stopping(); });

    OnInitDialog();
}

// The runner ends its dialogue and the session closes its port as they go,
// in that order, before the log they write to.
CPELRIXDlg::~CPELRIXDlg()
{
    m_timers.KillTimer(TerminalPanel::TIMER_RX_VIEW);
    m_timers.KillTimer(TerminalPanel::TIMER_AUTOSEND);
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
            auto* popup = new QMenu(MenuText(entry.text), parent);
            parent->addAction(popup->menuAction());
            popups.append(popup);
        } else {
            auto* action = new QAction(MenuText(entry.text), parent);
            action->setObjectName(QString::number(entry.id));
            connect(action, &QAction::triggered, this, [this, id = entry.id] { OnCommand(id); });
            parent->addAction(action);
        }
    }

    // Linux windows have no system menu a program can extend: the About item
    // goes to the end of the first menu instead.
    const char* aboutText = res::String(101);
    if (aboutText && *aboutText && !menuBar->actions().isEmpty()) {
        QMenu* fileMenu = menuBar->actions().constFirst()->menu();
        fileMenu->addSeparator();
        QAction* about = fileMenu->addAction(QCoreApplication::translate("Strings", aboutText));
        about->setObjectName(QString::number(kAboutCommand));
        connect(about, &QAction::triggered, this, [this] { OnCommand(kAboutCommand); });
    }
}

// The menu of the tools added to the window, after the menus of the menu
// resource.
void CPELRIXDlg::AddToolsMenu(QMenuBar* menuBar)
{
    auto* tools = menuBar->addMenu(tr("工具"));
    for (const auto& [id, text] : {std::pair{kSaveDriveParametersCommand, tr("儲存驅動器參數…")},
                                   std::pair{kCompareWithFileCommand, tr("與檔案比較…")}}) {
        QAction* action = tools->addAction(text);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
    }
    m_logControl->AddTo(tools, [this](int id) { OnCommand(id); });
    tools->addSeparator();
    m_stamps = tools->addAction(tr("顯示時間戳記"));
    m_stamps->setObjectName(QString::number(kShowStampsCommand));
    m_stamps->setCheckable(true);
    connect(m_stamps, &QAction::toggled, m_terminal, &TerminalPanel::SetStampsShown);
    tools->addSeparator();
    QAction* history = tools->addAction(tr("最近的狀態…"));
    history->setObjectName(QString::number(kStatusHistoryCommand));
    connect(history, &QAction::triggered, this, [this] { OnCommand(kStatusHistoryCommand); });
    tools->addSeparator();
    QAction* modbus = tools->addAction(tr("Modbus 主站…"));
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
    QAction* plotAction = tools->addAction(tr("即時圖表…"));
    plotAction->setObjectName(QString::number(kPlotCommand));
    connect(plotAction, &QAction::triggered, this, [this] {
        auto* plot = findChild<CPlotDlg*>();
        if (!plot) {
            plot = new CPlotDlg(m_session, this);
            if (auto* master = findChild<CModbusMasterDlg*>())
                plot->Follow(master);
        }
        plot->show();
        plot->raise();
    });
    tools->addSeparator();
    QAction* network = tools->addAction(tr("網路通訊埠…"));
    network->setObjectName(QString::number(kNetworkPortsCommand));
    connect(network, &QAction::triggered, this, [this] { OnCommand(kNetworkPortsCommand); });
}

void CPELRIXDlg::AddTerminalMenu(QMenuBar* menuBar)
{
    auto* terminal = menuBar->addMenu(tr("終端機"));
    const auto add = [&](int id, const QString& text, const std::function<void()>& run) {
        QAction* action = terminal->addAction(text);
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    // The buttons' own actions, which know when they may act (a click on a
    // disabled button does nothing).
    QAction* port =
        add(kOpenCloseCommand, tr("開啟通訊埠"), [this] { Control<QPushButton>(this, kOpenClose)->click(); });
    connect(terminal, &QMenu::aboutToShow, this,
            [this, port] { port->setText(m_session.IsOpen() ? tr("關閉通訊埠") : tr("開啟通訊埠")); });
    add(kClearReceiveCommand, tr("清除接收區"), [this] { Control<QPushButton>(this, kClearReceived)->click(); });
    terminal->addSeparator();
    add(kViewLimitCommand, tr("接收區上限…"), [this] { m_terminal->ChooseViewLimit(m_settings); });
    terminal->addSeparator();
    // Escape itself goes through PreTranslateMessage, which also keeps it
    // from closing the window: the entry only shows it.
    add(kCancelDialogueCommand, tr("取消進行中的作業\tEsc"), [this] { CancelDialogue(); });
}

void CPELRIXDlg::SetShortcuts()
{
    for (const Shortcut& shortcut : kShortcuts) {
        if (auto* action = findChild<QAction*>(QString::number(shortcut.command)))
            action->setShortcut(shortcut.key);
    }
}

void CPELRIXDlg::KeepSettingsIn(ProgramSettings& settings)
{
    m_settings = &settings;
    m_ports->Restore(settings);
    m_terminal->Restore(settings);
    m_stamps->setChecked(settings.Flag(kStampsKey, false));
    m_language->KeepIn(settings);
    restoreGeometry(settings.Value(kGeometryKey).toByteArray());
    settings.SayWriteFailures(this, [this](const QString& failure) { ShowStatus(failure); });
    if (!settings.Warning().isEmpty())
        ShowStatus(settings.Warning());
}

void CPELRIXDlg::KeepSettings()
{
    if (!m_settings)
        return;
    m_ports->Keep(*m_settings);
    m_terminal->Keep(*m_settings);
    m_settings->SetValue(kStampsKey, m_stamps->isChecked());
    m_settings->SetValue(kGeometryKey, saveGeometry());
}

void CPELRIXDlg::OnInitDialog()
{
    setWindowIcon(m_icon);
    setWindowTitle(tr("KORVANT設定器 - %1").arg(GetVersionText()));
    m_ports->Start();
    m_terminal->Start();

    const QSignalBlocker quiet(m_tabCtrl);  // the tab change runs once, below
    const QRect pageRect = m_tabCtrl->PageRect();
    for (const Tab& tab : Tabs()) {
        m_tabCtrl->addTab(tr(tab.text));
        tab.page->setParent(m_tabCtrl);
        tab.page->setGeometry(pageRect);
        tab.page->show();
        tab.page->SetOwner(this);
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

std::array<CPELRIXDlg::Tab, 5> CPELRIXDlg::Tabs()
{
    return {{{QT_TR_NOOP("通訊模式"), &m_tab1},
             {QT_TR_NOOP("參數設定"), &m_tab2},
             {QT_TR_NOOP("參數設定2"), &m_tab5},
             {QT_TR_NOOP("馬達機種設定"), &m_tab3},
             {QT_TR_NOOP("Modbos測試"), &m_tab4}}};
}

CTabPage* CPELRIXDlg::CurrentPage()
{
    const int index = m_tabCtrl->currentIndex();
    return index >= 0 && index < int(Tabs().size()) ? Tabs()[index].page : nullptr;
}

void CPELRIXDlg::OnTabChange()
{
    EmptyReceived();
    CTabPage* shown = CurrentPage();
    if (!shown)
        return;
    for (const Tab& tab : Tabs()) {
        if (tab.page != shown)
            tab.page->ShowWindow(false);
    }
    shown->ShowWindow(true);
}

void CPELRIXDlg::OnOpenClose()
{
    m_ports->OnOpenClose();
}

std::optional<PortSettings> CPELRIXDlg::ChosenPortSettings(int baudOverride)
{
    return m_ports->ChosenSettings(baudOverride);
}

void CPELRIXDlg::ListPorts(ComboList* list)
{
    m_ports->ListPorts(list);
}

int CPELRIXDlg::TerminalPort() const
{
    return m_ports->OpenPortNumber();
}

void CPELRIXDlg::ClosePortForUpdate()
{
    m_ports->CloseForUpdate();
}

void CPELRIXDlg::ShowPortState()
{
    m_ports->ShowState();
}

void CPELRIXDlg::SetViewLimit(qint64 bytes)
{
    m_terminal->SetViewLimit(bytes);
}

CReceiveView& CPELRIXDlg::ReceiveView()
{
    return m_terminal->ReceiveView();
}

CEditStrHex& CPELRIXDlg::SendBox()
{
    return m_terminal->SendBox();
}

void CPELRIXDlg::OnSend()
{
    m_terminal->Send();
}

void CPELRIXDlg::OnClearSend()
{
    m_terminal->ClearSend();
}

void CPELRIXDlg::EmptyReceived()
{
    m_terminal->EmptyReceived();
}

void CPELRIXDlg::OnTimer(int id)
{
    switch (id) {
    case TerminalPanel::TIMER_RX_VIEW:
        m_terminal->OnTimer(id);
        m_logControl->Check();
        break;
    case TIMER_REPLY_BLOCK:
        CaptureReplyBlock();
        break;
    case PortPanel::TIMER_RECONNECT:
        m_ports->OnTimer(id);
        break;
    default:
        m_terminal->OnTimer(id);
        break;
    }
}

void CPELRIXDlg::OnCommand(int id)
{
    if (m_dialogueRunning)
        return;  // the menus are locked while a dialogue runs
    if (m_logControl->OnCommand(id))
        return;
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
    } else if (id == kStatusHistoryCommand) {
        ShowStatusHistory(this, m_status->History());
    } else if (id == kNetworkPortsCommand) {
        OnNetworkPorts();
    } else if (const char* document = DocumentPath(id)) {
        OpenDocument(QString::fromUtf8(document));
    }
}

void CPELRIXDlg::OnNetworkPorts()
{
    CNetworkPortsDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_ports->RefreshList();
    m_tab4.RefreshPorts();
    if (auto* master = findChild<CModbusMasterDlg*>())
        master->ListPorts();
}

bool CPELRIXDlg::OnExit()
{
    m_ports->StopWatching();
    if (m_runner.Running()) {
        // The running dialogue stops at its next step; the program ends
        // right after it.
        m_exitRequested = true;
        m_runner.Cancel();
        return false;
    }
    KeepSettings();
    m_timers.KillTimer(TerminalPanel::TIMER_RX_VIEW);
    m_timers.KillTimer(TerminalPanel::TIMER_AUTOSEND);
    m_ports->Close();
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
    for (const Tab& tab : Tabs())
        tab.page->setGeometry(pageRect);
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
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelDialogue();  // Escape never closes the window; it stops a running dialogue
        return true;
    }
    m_terminal->OnKeyPress(target, event);
    return false;
}

void CPELRIXDlg::ShowStatus(const QString& text)
{
    m_status->Show(text);
}
