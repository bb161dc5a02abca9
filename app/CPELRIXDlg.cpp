#include "app/CPELRIXDlg.h"

#include "app/AppIcon.h"
#include "app/CAboutDlg.h"
#include "app/CEditStrHex.h"
#include "app/CModbusMasterDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/CPlotDlg.h"
#include "app/CReceiveView.h"
#include "app/CaptureFiles.h"
#include "app/Documents.h"
#include "app/ElidingLabel.h"
#include "app/LanguageMenu.h"
#include "app/ParameterTools.h"
#include "app/PortPanel.h"
#include "app/ProgramSettings.h"
#include "app/SessionLogControl.h"
#include "app/TerminalPanel.h"
#include "app/Transfers.h"
#include "app/VersionText.h"
#include "core/HexText.h"
#include "core/NetworkFailure.h"
#include "pages/CBtnDwonUp.h"
#include "platform/ComboList.h"
#include "platform/DebugOutput.h"
#include "platform/MenuBuilder.h"
#include "platform/TabControl.h"
#include "platform/TemplateBuilder.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

using namespace ids::mainwin;

namespace {

constexpr int kAboutCommand = 16;
constexpr int kExitCommand = 32772;
// The tools' menu, after the menus of the menu resource: the parameter tools
// first (ParameterTools), then the session log's (SessionLogControl).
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
    {CaptureFiles::kSaveReceiveCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_S)},
    {SessionLogControl::kStartCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_R)},
    {SessionLogControl::kStopCommand, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R)},
    {kExitCommand, QKeyCombination(Qt::ControlModifier, Qt::Key_Q)},
};

const QString kStampsKey = QStringLiteral("terminal/timestamps");
const QString kGeometryKey = QStringLiteral("window/geometry");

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
    m_replyCapture = std::make_unique<ReplyCapture>(m_session, m_runner, m_timers,
                                                    [this](const QString& block) { OnReplyBlock(block); });
    const auto dialogueRunning = [this] { return m_dialogueRunning; };
    const auto reread = [this] { RereadParameters(); };
    m_transfers = new Transfers(this, m_session, *this, *m_status, {dialogueRunning, reread});
    m_parameterTools = new ParameterTools(this, m_session, *this, *m_status, *m_transfers, {dialogueRunning, reread});
    m_captureFiles = new CaptureFiles(this, *m_terminal);
    m_documents = new Documents(this);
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
    m_terminal->Stop();
}

void CPELRIXDlg::BuildMenu(QMenuBar* menuBar)
{
    BuildFromMenu(menuBar, res::Menu(129), [this](int id) { OnCommand(id); });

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
    m_parameterTools->AddTo(tools);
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

void CPELRIXDlg::ArmReplyCapture()
{
    m_replyCapture->Arm();
}

// The Modbus page reads no parameter block.
void CPELRIXDlg::OnReplyBlock(const QString& block)
{
    CTabPage* page = CurrentPage();
    if (page && page != &m_tab4)
        page->OnReplyBlock(block);
}

void CPELRIXDlg::DownloadParameters()
{
    m_transfers->DownloadParameters();
}

void CPELRIXDlg::DownloadProgram()
{
    m_transfers->DownloadProgram();
}

Backup CPELRIXDlg::BackUpBlock(const QString& block)
{
    return m_parameterTools->BackUpBlock(block);
}

// Each panel's timers have ids of their own, which the others pass over;
// the session log is looked at as often as the view refreshes.
void CPELRIXDlg::OnTimer(int id)
{
    m_terminal->OnTimer(id);
    m_ports->OnTimer(id);
    m_replyCapture->OnTimer(id);
    if (id == TerminalPanel::TIMER_RX_VIEW)
        m_logControl->Check();
}

// The commands of the menu resource, the About item, the session log and
// the window's own tools: each panel carries out the ids that are its own.
// The parameter tools and the terminal's menu connect their entries
// themselves.
void CPELRIXDlg::OnCommand(int id)
{
    if (m_dialogueRunning)
        return;  // the menus are locked while a dialogue runs
    if (m_logControl->OnCommand(id) || m_captureFiles->OnCommand(id) || m_documents->OnCommand(id))
        return;
    if ((id & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    } else if (id == kExitCommand) {
        OnExit();
    } else if (id == kStatusHistoryCommand) {
        ShowStatusHistory(this, m_status->History());
    } else if (id == kNetworkPortsCommand) {
        OnNetworkPorts();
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
    m_terminal->Stop();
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

// QDialog's own reject would hide the window at once; sent through OnExit, it waits for a running
// dialogue. OnExit calls done() rather than reject(), which would come back here.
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

// While a dialogue runs the page's question would not go out: it is asked
// once the dialogue has ended (the compare window closed during its write).
void CPELRIXDlg::RereadParameters()
{
    if (m_runner.Running()) {
        m_rereadAfterRun = true;
        return;
    }
    if (CTabPage* page = CurrentPage(); page && m_session.IsOpen())
        page->UploadParameters();
}

// The drive dialogues: one at a time on the dialogues' thread, with every
// control that sends locked meanwhile, a way to cancel, and an ending shown
// once it comes back.
bool CPELRIXDlg::StartDialogue(DialogueKind kind, Job job, Done done, ProgressShown progress, const QString& note)
{
    if (m_exitRequested)
        return false;
    DialogueRunner::Request request;
    request.kind = kind;
    request.job = std::move(job);
    request.note = note;
    request.port = QStringLiteral("COM%1").arg(m_session.Settings().portNumber);
    if (kind == DialogueKind::FirmwareUpdate) {
        // The loader's line is opened from the COM group, as the user left it.
        const std::optional<PortSettings> chosen = m_ports->ChosenSettings();
        if (!chosen)
            return false;
        request.reopenFrom = *chosen;
        request.port = QStringLiteral("COM%1").arg(chosen->portNumber);
    }
    request.progress = progress ? std::move(progress) : [this, kind](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
        ShowDialogueProgress(kind, stage, sent, total);
    };
    request.done = [this, done = std::move(done)](const DialogueOutcome& outcome) {
        EndDialogue(outcome);
        if (done)
            done(outcome);
        AfterRun();
    };
    if (!m_runner.Start(std::move(request))) {
        if (!m_runner.StartFailure().isEmpty())
            ShowStatus(tr("沒有開始：系統無法啟動它的執行緒（%1）").arg(m_runner.StartFailure()));
        return false;
    }
    m_dialogueRunning = true;
    if (kind != DialogueKind::PortOpening)
        m_ports->StopWatching();  // the dialogue owns the port now
    LockForDialogue(true);
    return true;
}

bool CPELRIXDlg::StartQuery(Job job, Done done)
{
    if (m_exitRequested || m_dialogueRunning)
        return false;  // its question would come between the dialogue's lines
    DialogueRunner::Request request;
    request.kind = DialogueKind::VersionQuery;
    request.job = std::move(job);
    request.yields = true;
    request.done = [this, done = std::move(done)](const DialogueOutcome& outcome) {
        if (done)
            done(outcome);
        AfterRun();
    };
    return m_runner.Start(std::move(request));
}

// What the dialogue left to the window: the controls back, a lost port in
// the closed state, a close the user asked for meanwhile, and the ending in
// the status line, after what they say.
void CPELRIXDlg::EndDialogue(const DialogueOutcome& outcome)
{
    m_dialogueRunning = false;
    LockForDialogue(false);
    m_status->EndProgress();
    m_ports->TakeBack();
    // A port that did not open already says so, and why. An upload that
    // brought the block leaves the status to whoever asked for it.
    // An open says its own ending.
    const bool said = outcome.ending == DialogueEnding::OpenFailed || outcome.kind == DialogueKind::PortOpening ||
                      (outcome.kind == DialogueKind::ParameterUpload && outcome.ending == DialogueEnding::Confirmed);
    if (said)
        return;
    ShowStatus(outcome.text);
    // Said again once the port is back, so that a reconnection does not hide it.
    if (outcome.ending == DialogueEnding::DeviceLost) {
        m_ports->KeepLostEnding(outcome.text);
        m_status->Explain(LostConnectionText(m_session.Port()));
    }
}

// While a dialogue or query runs the port is its own: what the user or the
// reader thread asked of it meanwhile is done once it has ended.
void CPELRIXDlg::AfterRun()
{
    m_ports->TakeBack();
    if (m_runner.Running())
        return;
    if (m_exitRequested)
        OnExit();
    else if (std::exchange(m_rereadAfterRun, false))
        RereadParameters();
}

void CPELRIXDlg::CancelDialogue()
{
    if (m_dialogueRunning)
        m_runner.Cancel();
}

// A program's lines in the status line; the loader's reopenings in the COM
// group (see OnPortReopened).
void CPELRIXDlg::ShowDialogueProgress(DialogueKind kind, DialogueHost::Stage stage, qsizetype sent, qsizetype total)
{
    if (kind != DialogueKind::ProgramDownload)
        return;
    if (stage == DialogueHost::Stage::SendingData && sent > 0)
        m_status->ShowProgress(tr("程式下載中 %1/%2").arg(sent).arg(total));
    else if (stage == DialogueHost::Stage::WaitingForConfirmation)
        m_status->EndProgress();
}

// The window keeps painting and its receive view keeps filling; what could
// put bytes on the line or change what the dialogue waits in is locked. The
// open/close button stays: closing the port stops the dialogue.
void CPELRIXDlg::LockForDialogue(bool lock)
{
    m_tabCtrl->setEnabled(!lock);
    m_menuBar->setEnabled(!lock);
    m_terminal->Lock(lock);
    Control(this, kCancelDialogue)->setVisible(lock);
}
