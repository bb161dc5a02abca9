#pragma once

#include "pages/CDlgTab1.h"
#include "pages/CDlgTab2.h"
#include "pages/CDlgTab3.h"
#include "pages/CDlgTab4.h"
#include "pages/CDlgTab5.h"
#include "platform/Application.h"
#include "platform/TimerHost.h"
#include "serial/ReceivedBytes.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <functional>
#include <memory>

class CEditStrHex;
class CReceiveView;
class CSerialPort;
class ComboList;
class QCheckBox;
class QLabel;
class QMenuBar;
class QPushButton;
class TabControl;

// The main window: the terminal, the COM settings group with the connection
// status, and the tab control with the five pages. It owns the serial port
// and the received-byte buffer for its whole life.
class CPELRIXDlg : public QDialog, public MessageFilter {
    Q_OBJECT

public:
    static constexpr int TIMER_RX_VIEW = 1000;
    static constexpr int TIMER_AUTOSEND = 1001;
    static constexpr int TIMER_REPLY_BLOCK = 1002;
    static constexpr int TIMER_ENTER_SEND = 1003;

    explicit CPELRIXDlg(QWidget* parent = nullptr);
    ~CPELRIXDlg() override;

    // Fills `list` with the COM ports that exist; for the window's own port
    // list also selects the first and shows "OK!" or "No COM Found!".
    void ListPorts(ComboList* list);
    // Opens the port chosen in the COM group; a baudOverride above 0 replaces
    // the chosen speed and makes the flow control XON/XOFF.
    bool OpenPort(int baudOverride);
    void ClosePort();
    // The open/close button: closes the open port, or opens the chosen one and
    // has the shown page ask the drive for its parameters.
    void OnOpenClose();

    void SetTimer(int id, int periodMs) { m_timers.SetTimer(id, periodMs); }
    void KillTimer(int id) { m_timers.KillTimer(id); }

    ReceivedBytes& Received() { return m_received; }
    CSerialPort& SerialPort() { return *m_serialPort; }
    CReceiveView& ReceiveView() { return *m_receiveView; }
    CEditStrHex& SendBox() { return *m_sendBox; }
    // Empties the received-byte buffer and the receive view.
    void EmptyReceived();

    // The terminal's send action: the send box's text (or its hex bytes) goes
    // to the port and is counted; the box is emptied unless AutoSend is on.
    void OnSend();
    // Empties the send box and sets the sent-byte counter to 0.
    void OnClearSend();

    // The drive command channel. SendCommand puts a command text into the
    // send box (switching it to text without converting) and sends it;
    // consecutive calls reach the line whole and in order.
    void SendCommand(const QString& text);
    // Waits, keeping the window working, until the received bytes hold
    // `prompt` (checked about every 100 ms, for about `timeoutMs` rounded down
    // to 100 ms, plus one check); false when it did not come.
    bool WaitForPrompt(const QByteArray& prompt, int timeoutMs);
    // Sends a file a line at a time, about 20 ms apart; `progress` hears how
    // many lines of how many are out. False when the file cannot be read
    // (the user is told) and nothing was sent.
    bool SendBlock(const QString& path, const std::function<void(qsizetype sent, qsizetype total)>& progress = {});

    // The transfers of a parameter file and of a program file into the drive.
    void DownloadParameters();
    void DownloadProgram();

    bool PreTranslateMessage(QWidget* target, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void OnInitDialog();
    void BuildMenu(QMenuBar* menuBar);
    void OnCommand(int id);
    void OnTimer(int id);
    void OnTabChange();
    void OnExit();
    void OnPortLost();
    void EnableComGroup(bool enable);

    // The terminal.
    void RefreshReceiveView();
    void OnReceiveMode();
    void OnClearReceive();
    void OnSendModeAsc();
    void OnSendModeHex();
    void OnAutoSend();
    void OnAddCrc();
    void ShowSentCount();

    // The reply-block capture, on TIMER_REPLY_BLOCK.
    void CaptureReplyBlock();
    std::array<CTabPage*, 5> PagesInTabOrder();
    CTabPage* CurrentPage();
    QString ChooseDesktopFile();

    // Capture files and documents.
    void OnSaveReceive();
    void OnSaveSend();
    void SaveText(const QString& text, const QString& filter, const QString& proposedName);
    void OpenDocument(const QString& relativePath);
    void OnSamplePrograms();
    void ShowStatus(const QString& text);
    // Shows a transfer's progress in the status line until EndProgress puts
    // the connection status back.
    void ShowProgress(const QString& text);
    void EndProgress();

    QIcon m_icon;
    ReceivedBytes m_received;
    std::unique_ptr<CSerialPort> m_serialPort;
    int m_sentCount = 0;
    int m_openPortNumber = 0;
    QString m_status;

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

    TimerHost m_timers;
};
