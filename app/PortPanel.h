#pragma once

#include "core/DialogueRunner.h"
#include "core/PortSettings.h"
#include "serial/DeviceInfo.h"

#include <QObject>
#include <QString>

#include <array>

#include <functional>
#include <optional>

class ComboList;
class ProgramSettings;
class QWidget;
class Session;
class StatusLine;
class TerminalPanel;
class TimerHost;

// The main window's COM group: the port list and its line settings, the
// open/close button, and with "自動重新連線" a port lost watched for and
// opened again once its device (or its server) is back. While a dialogue
// runs the port is the dialogue's: a close the user asks for, or a loss the
// reader thread reports, is done once it has ended (TakeBack).
class PortPanel : public QObject {
    Q_OBJECT

public:
    // While a lost port is watched for, twice a second.
    static constexpr int TIMER_RECONNECT = 1004;

    // What the panel asks of the window around it.
    struct Hooks {
        // The port the Modbus test holds; 0 when none.
        std::function<int()> modbusPort;
        // The port opened at the user's word, or came back: the shown page
        // asks the drive for its parameters.
        std::function<void()> opened;
        std::function<void()> reconnected;
        // A network port's open, which waits for its server, as a dialogue
        // of the window's; false when it did not start.
        std::function<bool(DialogueRunner::Job job, DialogueRunner::Done done)> startOpening;
    };

    PortPanel(QWidget* window, Session& session, DialogueRunner& runner, TimerHost& timers, StatusLine& status,
              TerminalPanel& terminal, Hooks hooks);

    // The window's first state: the ports listed, the default line
    // settings, and the status line saying whether there is a port.
    void Start();
    void OnTimer(int id);
    // The COM group's settings kept between runs: the port chosen, its line
    // settings and "自動重新連線". A kept entry the lists do not hold now
    // (a port not plugged in) leaves the list's own choice.
    void Restore(const ProgramSettings& settings);
    void Keep(ProgramSettings& settings) const;

    // Fills `list` with the COM ports that exist; for the COM group's own
    // list also selects the first and shows "OK!" or "No COM Found!".
    void ListPorts(ComboList* list);
    // The list again, after the ports changed, the entry chosen (the open
    // port's, while one is open) still chosen when it is still listed.
    void RefreshList();
    // The port and line settings chosen; nothing, with "開啟失敗" and why,
    // when there is no port to choose or the Modbus test holds the chosen
    // one. A baudOverride above 0 replaces the speed and makes the flow
    // control XON/XOFF.
    std::optional<PortSettings> ChosenSettings(int baudOverride = -1);
    // Opens the port with `settings`: a local one at once; a network port's
    // open waits for its server as a dialogue of the window's, which locks
    // it and offers its cancel, the status line saying meanwhile where it
    // connects to. `then` hears whether it opened; the panel says nothing
    // of how it ended itself.
    void OpenPort(const PortSettings& settings, const std::function<void(bool opened)>& then);
    // Closes the port; the status line says "未連線".
    void Close();
    // The open/close button.
    void OnOpenClose();
    // Before the firmware update: the port closed as the button closes it.
    void CloseForUpdate();
    // The COM group as the port now is (after the firmware update: open at
    // the loader's speed, or closed).
    void ShowState();
    // The reader thread found the device gone.
    void OnPortLost();
    // The dialogue opened the loader's line (or switched it in place).
    void OnPortReopened(bool opened, bool inPlace);
    // Once a dialogue or query has ended: what waited for it.
    void TakeBack();
    // A dialogue's ending the loss cut short, said again with the reconnection.
    void KeepLostEnding(const QString& text) { m_lostEnding = text; }
    void StopWatching();
    // The number of the port open; 0 when none.
    int OpenPortNumber() const;

private:
    // The COM ports that exist, in `list`.
    void FillList(ComboList* list);
    void ShowOpenResult(bool opened);
    void ShowOpened();
    void ShowClosed();
    void ShowSessionOpenFailure();
    // "開啟失敗" as always; why, and what to do about it, in its tooltip and
    // the debugger output, and in a box where the user has something to do first.
    void ShowOpenFailure(const QString& reason, const QString& remedy, bool tellTheUser);
    // The button's close: the COM group back, the port closed.
    void CloseAsAsked();
    void EnableComGroup(bool enable);
    void WatchForReturn();
    void OnReconnectTick();
    QWidget* Item(int id) const;
    // The lists kept by their texts, with their keys in the settings.
    std::array<std::pair<const char*, ComboList*>, 5> KeptLists() const;

    QWidget* m_window;
    Session& m_session;
    DialogueRunner& m_runner;
    TimerHost& m_timers;
    StatusLine& m_status;
    TerminalPanel& m_terminal;
    Hooks m_hooks;
    ComboList* m_portList;
    ComboList* m_baudList;
    ComboList* m_dataBitsList;
    ComboList* m_stopBitsList;
    ComboList* m_parityList;
    ComboList* m_flowList;
    // The device the port was opened on, and the settings of a port lost.
    SerialDeviceInfo m_openedDevice;
    PortSettings m_lostSettings;
    QString m_lostEnding;
    bool m_closeAfterDialogue = false;  // the user closed the port while a dialogue ran
};
