#pragma once

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>

class CEditStrHex;
class CReceiveView;
class DialogueRunner;
class ProgramSettings;
class QEvent;
class QWidget;
class Session;
class TimerHost;

// The main window's terminal: the receive view and its refresh, the send
// box with its two modes, the send action, AutoSend, Enter that sends, the
// CRC and the counters. It works on the window's controls (found by their
// ids) and the window's session; the window's timers drive it.
class TerminalPanel : public QObject {
    Q_OBJECT

public:
    static constexpr int TIMER_RX_VIEW = 1000;
    static constexpr int TIMER_AUTOSEND = 1001;
    static constexpr int TIMER_ENTER_SEND = 1003;

    TerminalPanel(QWidget* window, Session& session, const DialogueRunner& runner, TimerHost& timers);

    CReceiveView& ReceiveView() { return *m_receiveView; }
    CEditStrHex& SendBox() { return *m_sendBox; }

    // The window's first state: text display and input, AutoSend every
    // second, Enter that sends, the counters at 0.
    void Start();
    // The window ends: the view's refresh and AutoSend stop.
    void Stop();
    // The terminal's timers.
    void OnTimer(int id);
    // Enter pressed in the send box sends, once it has reached the box.
    void OnKeyPress(QWidget* target, QEvent* event);

    // The send action: the send box's text (or its hex bytes) goes to the
    // port and is counted; the box is emptied unless AutoSend is on.
    void Send();
    // Empties the send box and sets the sent-byte counter to 0.
    void ClearSend();
    // Bytes that go out counted with the terminal's sends.
    void SendCounted(QByteArrayView bytes);
    // Empties the received bytes and the view.
    void EmptyReceived();
    // The view starts again where the received bytes were last emptied (a
    // port opened anew empties them).
    void ViewFromEmptying();
    void SetViewLimit(qint64 bytes);
    // Asks for the view's limit in megabytes; one chosen is in force at
    // once and, with `settings`, kept for the next runs.
    void ChooseViewLimit(ProgramSettings* settings);
    void SetStampsShown(bool shown);

    // The terminal's settings kept between runs: the display and send
    // modes, AutoSend's period, "Enter即發送" and the view's limit chosen
    // (Restore only: a limit is kept when it is chosen, not one an option
    // set for a run). A kept value the controls cannot take is passed over.
    void Restore(const ProgramSettings& settings);
    void Keep(ProgramSettings& settings) const;

    // While a dialogue runs, nothing of the terminal's may reach the line.
    void Lock(bool lock);
    // What can send once the port opened or closed; a closed port stops
    // AutoSend.
    void PortOpened();
    void PortClosed();

private:
    void RefreshReceiveView();
    void OnReceiveMode();
    void OnClearReceive();
    void OnSendModeAsc();
    void OnSendModeHex();
    void OnAutoSend();
    void OnAutoSendTick();
    void OnAddCrc();
    void ShowSentCount();
    QWidget* Item(int id) const;

    QWidget* m_window;
    Session& m_session;
    const DialogueRunner& m_runner;
    TimerHost& m_timers;
    CReceiveView* m_receiveView;
    CEditStrHex* m_sendBox;
    bool m_locked = false;
    QElapsedTimer m_viewFed;  // when the receive view last took new bytes
};
