#pragma once

#include "modbus/BusScan.h"
#include "modbus/ModbusLink.h"
#include "modbus/ModbusMaster.h"
#include "modbus/PollLog.h"
#include "modbus/PollRow.h"
#include "modbus/PollTable.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// The Modbus master window's work, on a thread of its own so the window
// never waits for a device: the link, the poll of the table at its period,
// the writes, the bus scan and the log. The window hands it work and, on a
// timer of its own, takes what became of it (States, TakeEvents); the worker
// never waits for the window. One request is on the line at a time: a write
// goes out between two of the poll's requests, and a scan holds the poll
// back until it ends.
class PollWorker {
public:
    struct Event {
        enum class Kind { Connected, Written, Scanned, ScanEnded, LogFailed };
        explicit Event(Kind what) : kind(what) {}
        Kind kind;
        int error = 0;         // Connected: 0, or why the link did not open
        ProtocolBreak problem; // and how a network port's server broke the protocol, when it did
        ModbusWrite write;
        ModbusReply reply;  // Written
        int id = 0;         // Scanned: the id asked, and whether it answered
        bool present = false;
        BusScan::Found found;  // ScanEnded
        QString text;          // LogFailed: why
    };

    PollWorker() = default;
    // Stops the thread, after the request on the line.
    ~PollWorker();
    PollWorker(const PollWorker&) = delete;
    PollWorker& operator=(const PollWorker&) = delete;

    // Starts the thread; the system's error when it cannot.
    std::error_code Start();
    bool Started() const { return m_thread.joinable(); }

    void Connect(const ModbusLink& link);
    // Also gives up a network port's open that still waits for its server.
    void Disconnect();
    // Polls `rows` (each checked first) every `periodMs`, a cycle starting
    // again at once when the last one took longer; logs each cycle to `log`
    // when there is one.
    void StartPoll(const QList<PollRow>& rows, int periodMs, std::unique_ptr<PollLog> log);
    void StopPoll();
    void Write(const ModbusWrite& write);
    void Scan(const BusScan& scan);
    void CancelScan() { m_cancelScan = true; }

    // The polled rows' states as the last request left them.
    std::vector<RowState> States() const;
    std::vector<Event> TakeEvents();

private:
    void Run();
    void Post(std::function<void()> task);
    void Report(Event event);
    void Cycle();
    // The writes waiting, one after the other; false when the poll was stopped.
    bool WritesBetween();
    void DoWrite(const ModbusWrite& write);

    ModbusMaster m_master;  // the worker's alone
    std::optional<PollTable> m_table;
    std::shared_ptr<PollLog> m_log;
    int m_periodMs = 0;
    std::chrono::steady_clock::time_point m_nextCycle;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_polling = false;
    std::deque<std::function<void()>> m_tasks;
    std::deque<ModbusWrite> m_writes;
    std::vector<RowState> m_states;
    int m_startsAsked = 0;  // polls asked for whose start the thread has not taken yet
    std::vector<Event> m_events;
    std::atomic<bool> m_cancelScan{false};
    // Connects and disconnects asked for, counted in turn; an open goes on
    // waiting only while the connect it opens is the last of them.
    std::atomic<int> m_linkAsked{0};
    int m_opening = 0; // the thread's: the count of the connect it opens
    std::thread m_thread;
};
