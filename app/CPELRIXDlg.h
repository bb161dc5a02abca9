#pragma once

#include "app/StatusHistory.h"
#include "app/WindowStretch.h"
#include "core/DialogueRunner.h"
#include "core/ParameterList.h"
#include "core/ReplyBlock.h"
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
#include "serial/DeviceInfo.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>

#include <array>
#include <functional>

class CCompareDlg;
class CEditStrHex;
class CReceiveView;
class CSerialPortBase;
class ComboList;
class QMenu;
class QMenuBar;
class TabControl;

// The main window: the terminal, the COM settings group with the connection
// status, and the tab control with the five pages. It holds the drive
// session (the port and what it received) for its whole life, and is the host
// its pages and the drive dialogues run in.
class CPELRIXDlg : public QDialog, public MessageFilter, public PageHost {
    Q_OBJECT

public:
    static constexpr int TIMER_RX_VIEW = 1000;
    static constexpr int TIMER_AUTOSEND = 1001;
    static constexpr int TIMER_REPLY_BLOCK = 1002;
    static constexpr int TIMER_ENTER_SEND = 1003;
    // While a lost port is watched for, twice a second.
    static constexpr int TIMER_RECONNECT = 1004;

    // The session log's commands in the "工具" menu.
    static constexpr int kStartLogCommand = 32920;
    static constexpr int kStartPlainLogCommand = 32921;
    static constexpr int kStopLogCommand = 32922;

    explicit CPELRIXDlg(QWidget* parent = nullptr);
    ~CPELRIXDlg() override;

    // Fills `list` with the COM ports that exist; for the window's own port
    // list also selects the first and shows "OK!" or "No COM Found!".
    void ListPorts(ComboList* list) override;
    // Opens the port with `settings`: a local one at once; a network port's
    // open waits for its server on the dialogues' thread, the window locked
    // meanwhile and the cancel button giving the wait up. `then` hears
    // whether it opened, on the window's thread; it says nothing itself.
    void OpenPort(const PortSettings& settings, const std::function<void(bool opened)>& then);
    void ClosePort();
    // The port and line settings chosen in the COM group; nothing, with
    // "開啟失敗" and why, when there is no port to choose or the Modbus test
    // holds the chosen one.
    std::optional<PortSettings> ChosenPortSettings(int baudOverride = -1);
    // The open/close button: closes the open port, or opens the chosen one and
    // has the shown page ask the drive for its parameters.
    void OnOpenClose();

    void SetTimer(int id, int periodMs) { m_timers.SetTimer(id, periodMs); }
    void KillTimer(int id) { m_timers.KillTimer(id); }

    // How many received bytes the receive view keeps at most.
    void SetViewLimit(qint64 bytes);
    ReceivedBytes& Received() { return m_session.Received(); }
    const CSerialPortBase& SerialPort() const { return m_session.Port(); }
    CReceiveView& ReceiveView() { return *m_receiveView; }
    CEditStrHex& SendBox() { return *m_sendBox; }

    // The terminal's send action: the send box's text (or its hex bytes) goes
    // to the port and is counted; the box is emptied unless AutoSend is on.
    void OnSend();
    // Empties the send box and sets the sent-byte counter to 0.
    void OnClearSend();

    // What the pages ask of the window.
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
    void OnInitDialog();
    void BuildMenu(QMenuBar* menuBar);
    void OnCommand(int id);
    void OnTimer(int id);
    void OnTabChange();
    // Ends the program; while a dialogue runs, it is stopped first and the
    // program ends as soon as it has.
    bool OnExit();
    void OnPortLost();
    // The loader's line opened (or not) under a dialogue: the COM group and
    // the status line say so, as for an open of the user's.
    void OnPortReopened(bool opened, bool inPlace);
    // What the window shows of a port it opened, closed, or could not open.
    void ShowOpenResult(bool opened);
    void ShowPortOpened();
    void ShowPortClosed();
    void ShowSessionOpenFailure();
    // The open/close button's close: the COM group back, the port closed.
    void ClosePortAsAsked();
    void EnableComGroup(bool enable);
    void OnNetworkPorts();
    void ShowOpenFailure(const QString& reason, const QString& remedy, bool tellTheUser);
    // While a dialogue runs: every control that sends, the tab control with
    // its pages, and the menus.
    void LockForDialogue(bool lock);
    // A dialogue's ending, back on the window's thread.
    void EndDialogue(const DialogueOutcome& outcome);
    // Once a dialogue or a query has ended: what waited for it (a close the
    // user asked for, a lost port, then the program's end).
    void TakePortBack();
    void AfterRun();
    void ShowDialogueProgress(DialogueKind kind, DialogueHost::Stage stage, qsizetype sent, qsizetype total);
    void SendCounted(QByteArrayView bytes);

    // The terminal.
    void RefreshReceiveView();
    void OnReceiveMode();
    void OnClearReceive();
    void OnSendModeAsc();
    void OnSendModeHex();
    void OnAutoSend();
    void OnAutoSendTick();
    void OnAddCrc();
    void ShowSentCount();

    // The reply-block capture, on TIMER_REPLY_BLOCK.
    void CaptureReplyBlock();
    std::array<CTabPage*, 5> PagesInTabOrder();
    CTabPage* CurrentPage();
    QString ChooseDesktopFile();
    // A file chosen for a transfer, read whole; false (the user told) when
    // it cannot be read.
    bool ReadTransferFile(DialogueKind kind, const QString& path, QByteArray* content);
    struct ChosenFile {
        QString path;
        QByteArray content;
    };
    // The file dialog and the reading; nothing when cancelled, unreadable,
    // or asked for while a dialogue runs.
    std::optional<ChosenFile> ChooseTransferFile(DialogueKind kind);

    // The parameter tools' menu.
    void OnSaveDriveParameters();
    void OnCompareWithFile();
    // Reads the drive's parameters as a dialogue and hands them to `then`;
    // when they do not come, `then` gets nothing and the status line says
    // why. False when it did not start.
    bool StartReadingParameters(std::function<void(const std::optional<QList<DriveParameter>>& parameters)> then);
    // The compare window's write: the file loaded, then read back.
    void WriteCompared(CCompareDlg* compare, const QByteArray& content, const QList<DriveParameter>& file);
    // A backup of `block` kept in a file; when it cannot be, the user
    // decides whether the action goes on without one.
    Backup KeepBackup(QByteArrayView block);
    // The page shown asks the drive for its block again, so that what it
    // shows (and writes back) is what the drive now holds.
    void RereadParameters();

    // Reconnection after a replug.
    void WatchForReturn();
    void StopWatching();
    void OnReconnectTick();

    // The session log.
    void AddLogMenu(QMenu* tools);
    void OnStartLog(SessionLog::Form form);
    void OnStopLog();
    void CheckLog();

    // Capture files and documents.
    void OnSaveReceive();
    void OnSaveSend();
    void SaveText(const QString& text, const QString& filter, const QString& proposedName);
    void OpenDocument(const QString& relativePath);
    void OnSamplePrograms();
    // Shows a transfer's progress in the status line until EndProgress puts
    // the connection status back.
    void ShowProgress(const QString& text);
    void EndProgress();

    void OnShowStatusHistory();

    QIcon m_icon;
    // Each control where the default size puts it, for the window to grow from.
    QSize m_defaultSize;
    QList<std::pair<QWidget*, QRect>> m_defaultLayout;
    StretchZones m_zones;
    Session m_session;
    QString m_status;
    StatusHistory m_statusHistory;
    // The ending of a dialogue the lost device cut short, said again when
    // the port is back.
    QString m_lostEnding;
    DialogueRunner m_runner{m_session};
    bool m_dialogueRunning = false;
    QElapsedTimer m_viewFed;  // when the receive view last took new bytes
    ReplyBlockScan m_replyScan;  // the page's request's answer, looked for
    bool m_exitRequested = false;
    bool m_closeAfterDialogue = false;  // the user closed the port while a dialogue ran

    QMenuBar* m_menuBar = nullptr;
    QAction* m_stopLogAction = nullptr;
    ComboList* m_portList = nullptr;
    ComboList* m_baudList = nullptr;
    ComboList* m_dataBitsList = nullptr;
    ComboList* m_stopBitsList = nullptr;
    ComboList* m_parityList = nullptr;
    ComboList* m_flowList = nullptr;
    CReceiveView* m_receiveView = nullptr;
    CEditStrHex* m_sendBox = nullptr;
    TabControl* m_tabCtrl = nullptr;

    CDlgTab1 m_tab1;
    CDlgTab2 m_tab2;
    CDlgTab3 m_tab3;
    CDlgTab4 m_tab4;
    CDlgTab5 m_tab5;

    // The device the port was opened on, and the settings of a port lost.
    SerialDeviceInfo m_openedDevice;
    PortSettings m_lostSettings;
    SessionLog m_log;
    bool m_logFailureShown = false;

    TimerHost m_timers;
};
