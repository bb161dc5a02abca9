#pragma once

#include "app/ReplyCapture.h"
#include "app/StatusLine.h"
#include "app/WindowStretch.h"
#include "core/DialogueRunner.h"
#include "core/Session.h"
#include "core/SessionLog.h"
#include "pages/CDlgTab1.h"
#include "pages/CDlgTab2.h"
#include "pages/CDlgTab3.h"
#include "pages/CDlgTab4.h"
#include "pages/CDlgTab5.h"
#include "pages/PageHost.h"
#include "platform/Application.h"
#include "platform/TimerHost.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <memory>
#include <optional>

class CaptureFiles;
class CEditStrHex;
class CReceiveView;
class CSerialPortBase;
class ComboList;
class Documents;
class LanguageMenu;
class ParameterTools;
class PortPanel;
class ProgramSettings;
class QAction;
class QMenu;
class QMenuBar;
class SessionLogControl;
class TabControl;
class TerminalPanel;
class Transfers;

// The main window: the terminal, the COM settings group with the connection
// status, and the tab control with the five pages. It holds the drive
// session (the port and what it received) and its dialogue runner for its
// whole life, builds its panels on them and wires them together, and is the
// host its pages and their dialogues run in: it starts each dialogue, locks
// what must not meet it, and shows its ending.
class CPELRIXDlg : public QDialog, public MessageFilter, public PageHost {
    Q_OBJECT

public:
    static constexpr int TIMER_REPLY_BLOCK = ReplyCapture::TIMER_REPLY_BLOCK;

    explicit CPELRIXDlg(QWidget* parent = nullptr);
    ~CPELRIXDlg() override;

    // The open/close button's action.
    void OnOpenClose();
    // The port and line settings chosen in the COM group (see
    // PortPanel::ChosenSettings).
    std::optional<PortSettings> ChosenPortSettings(int baudOverride = -1);

    void SetTimer(int id, int periodMs) { m_timers.SetTimer(id, periodMs); }
    void KillTimer(int id) { m_timers.KillTimer(id); }

    // Restores the window's settings from `settings` (the COM group, the
    // terminal, the timestamps, the window's size and place), which the
    // window keeps there again when it ends; the status line tells of a
    // settings file that could not be read. A window never given settings
    // starts from the defaults and keeps nothing.
    void KeepSettingsIn(ProgramSettings& settings);
    // How many received bytes the receive view keeps at most.
    void SetViewLimit(qint64 bytes);
    ReceivedBytes& Received() { return m_session.Received(); }
    const CSerialPortBase& SerialPort() const { return m_session.Port(); }
    CReceiveView& ReceiveView();
    CEditStrHex& SendBox();
    // The terminal's send action, and its clear.
    void OnSend();
    void OnClearSend();

    // What the pages ask of the window.
    void ListPorts(ComboList* list) override;
    void SendCommand(const QString& text) override;
    void ArmReplyCapture() override;
    void EmptyReceived() override;
    void ShowStatus(const QString& text) override;
    int TerminalPort() const override;
    Session& DriveSession() override { return m_session; }
    bool StartDialogue(DialogueKind kind, Job job, Done done = {}, ProgressShown progress = {},
                       const QString& note = {}) override;
    bool StartQuery(Job job, Done done) override;
    void CancelDialogue() override;
    // The transfers of a parameter file and of a program file into the drive.
    void DownloadParameters() override;
    void DownloadProgram() override;
    Backup BackUpBlock(const QString& block) override;
    void ClosePortForUpdate() override;
    void ShowPortState() override;
    QWidget* DialogParent() override { return this; }

    // A dialogue runs: the controls that send are locked.
    bool DialogueRunning() const { return m_dialogueRunning; }
    // A dialogue or a page's query runs, or its ending is still to be shown.
    bool Busy() const { return m_runner.Running(); }

    bool PreTranslateMessage(QWidget* target, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    // The pages in the order of their tabs, each with its tab's text.
    struct Tab {
        const char* text;
        CTabPage* page;
    };
    std::array<Tab, 5> Tabs();
    CTabPage* CurrentPage();

    void OnInitDialog();
    void BuildMenu(QMenuBar* menuBar);
    void AddToolsMenu(QMenuBar* menuBar);
    // The terminal's menu, after the tools: the port, the receive view, the
    // stop of a dialogue, with their keys.
    void AddTerminalMenu(QMenuBar* menuBar);
    // The window's keys, on the menu entries that show them.
    void SetShortcuts();
    void KeepSettings();
    void OnCommand(int id);
    void OnTimer(int id);
    void OnTabChange();
    // Ends the program; while a dialogue runs, it is stopped first and the
    // program ends as soon as it has.
    bool OnExit();
    // While a dialogue runs: every control that sends, the tab control with
    // its pages, and the menus.
    void LockForDialogue(bool lock);
    // A dialogue's ending, back on the window's thread.
    void EndDialogue(const DialogueOutcome& outcome);
    // Once a dialogue or a query has ended: what waited for it (a close the
    // user asked for, a lost port, then the program's end).
    void AfterRun();
    void ShowDialogueProgress(DialogueKind kind, DialogueHost::Stage stage, qsizetype sent, qsizetype total);
    // The page shown asks the drive for its block again, so that what it
    // shows (and writes back) is what the drive now holds.
    void RereadParameters();
    // A block the reply capture found, for the page shown.
    void OnReplyBlock(const QString& block);

    void OnNetworkPorts();

    QIcon m_icon;
    // Each control where the default size puts it, for the window to grow from.
    QSize m_defaultSize;
    QList<std::pair<QWidget*, QRect>> m_defaultLayout;
    StretchZones m_zones;
    // The log outlives the session it taps, and the session the runner whose
    // dialogue may still use it: the runner ends its dialogue as it goes.
    SessionLog m_log;
    Session m_session;
    DialogueRunner m_runner{m_session};
    TimerHost m_timers;
    bool m_dialogueRunning = false;
    bool m_exitRequested = false;
    bool m_rereadAfterRun = false;  // the page asks the drive again once the dialogue has ended

    QMenuBar* m_menuBar = nullptr;
    TabControl* m_tabCtrl = nullptr;
    std::unique_ptr<StatusLine> m_status;
    std::unique_ptr<ReplyCapture> m_replyCapture;
    TerminalPanel* m_terminal = nullptr;
    PortPanel* m_ports = nullptr;
    SessionLogControl* m_logControl = nullptr;
    Transfers* m_transfers = nullptr;
    ParameterTools* m_parameterTools = nullptr;
    CaptureFiles* m_captureFiles = nullptr;
    Documents* m_documents = nullptr;
    QAction* m_stamps = nullptr;
    LanguageMenu* m_language = nullptr;
    ProgramSettings* m_settings = nullptr;

    CDlgTab1 m_tab1;
    CDlgTab2 m_tab2;
    CDlgTab3 m_tab3;
    CDlgTab4 m_tab4;
    CDlgTab5 m_tab5;
};
