/*
 * Runs connections, writes, scans and polls of one Modbus master on a single thread. The calling
 * side queues tasks or writes, and Run takes tasks first, then writes, then a poll cycle that is
 * due. Results come back as events, fetched with TakeEvents, and as the copy of the row states
 * that States returns. The table, the log and the cycle times are touched on the worker thread
 * only. m_lock is released while a task, write or cycle runs, since these take it themselves.
 */
#include "modbus/PollWorker.h"

#include <algorithm>

// Tasks and writes still queued are dropped. m_quit also makes the open pump and WritesBetween
// answer false, so the join does not wait for the rest of a cycle.
PollWorker::~PollWorker()
{
    {
        const std::lock_guard guard(m_lock);
        m_quit = true;
        m_polling = false;
    }
    m_cancelScan = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::error_code PollWorker::Start()
{
    // A network port's open waits for its server: the window going, a
    // disconnect or another connect gives it up.
    m_master.SetOpenPump([this] {
        const std::lock_guard guard(m_lock);
        // Each Connect or Disconnect raises m_linkAsked: if link 4 is opening, a Disconnect makes
        // the number 5 and the pump answers false.
        return !m_quit && m_linkAsked == m_opening;
    });
    try {
        m_thread = std::thread(&PollWorker::Run, this);
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}

void PollWorker::Post(std::function<void()> task)
{
    {
        const std::lock_guard guard(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void PollWorker::Report(Event event)
{
    const std::lock_guard guard(m_lock);
    m_events.push_back(std::move(event));
}

void PollWorker::Connect(const ModbusLink& link)
{
    const int asked = ++m_linkAsked;
    Post([this, link, asked] {
        m_opening = asked;
        Event event(Event::Kind::Connected);
        event.error = m_master.Open(link);
        event.problem = m_master.OpenProblem();
        Report(std::move(event));
    });
}

void PollWorker::Disconnect()
{
    ++m_linkAsked;
    StopPoll();
    Post([this] { m_master.Close(); });
}

void PollWorker::StartPoll(const QList<PollRow>& rows, int periodMs, std::unique_ptr<PollLog> log)
{
    QList<PollRow> checked;
    for (const PollRow& row : rows) {
        if (RowProblem(row).isEmpty())
            checked << row;
    }
    // The states are this poll's from now on, also while the cycle of the
    // poll before ends.
    {
        const std::lock_guard guard(m_lock);
        m_states.assign(std::size_t(checked.size()), RowState{});
        // While a start waits in the queue, the cycle of the old poll must not put its states over
        // the new ones, so WritesBetween and Cycle copy them only when this is zero. It is a count
        // because several starts can be waiting.
        ++m_startsAsked;
    }
    Post([this, checked, periodMs, log = std::shared_ptr<PollLog>(std::move(log))] {
        m_table.emplace(checked);
        m_log = log;
        m_periodMs = periodMs;
        m_nextCycle = std::chrono::steady_clock::now();
        const std::lock_guard guard(m_lock);
        m_states = m_table->States();
        m_polling = true;
        --m_startsAsked;
    });
}

void PollWorker::StopPoll()
{
    {
        const std::lock_guard guard(m_lock);
        // Set at once and not only in the task, so that a cycle under way ends before its next
        // row.
        m_polling = false;
    }
    Post([this] {
        m_table.reset();
        m_log.reset();
        const std::lock_guard guard(m_lock);
        // Cleared again, as a StartPoll queued earlier may have set it in the meantime.
        m_polling = false;
    });
}

void PollWorker::Write(const ModbusWrite& write)
{
    {
        const std::lock_guard guard(m_lock);
        m_writes.push_back(write);
    }
    m_wake.notify_all();
}

void PollWorker::Scan(const BusScan& scan)
{
    m_cancelScan = false;
    Post([this, scan] {
        Event ended(Event::Kind::ScanEnded);
        ended.found = scan.Run(m_master, m_cancelScan, [this](int id, bool present) {
            Event event(Event::Kind::Scanned);
            event.id = id;
            event.present = present;
            Report(std::move(event));
        });
        Report(std::move(ended));
    });
}

std::vector<RowState> PollWorker::States() const
{
    const std::lock_guard guard(m_lock);
    return m_states;
}

std::vector<PollWorker::Event> PollWorker::TakeEvents()
{
    const std::lock_guard guard(m_lock);
    return std::exchange(m_events, {});
}

void PollWorker::Run()
{
    std::unique_lock lock(m_lock);
    while (!m_quit) {
        if (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        } else if (!m_writes.empty()) {
            const ModbusWrite write = std::move(m_writes.front());
            m_writes.pop_front();
            lock.unlock();
            DoWrite(write);
            lock.lock();
        } else if (m_polling && m_table && std::chrono::steady_clock::now() >= m_nextCycle) {
            lock.unlock();
            Cycle();
            lock.lock();
        } else if (m_polling && m_table) {
            // Post and Write end this wait early; the loop then chooses anew, as it also does
            // after a spurious wake.
            m_wake.wait_until(lock, m_nextCycle);
        } else {
            m_wake.wait(lock);
        }
    }
}

void PollWorker::DoWrite(const ModbusWrite& write)
{
    Event event(Event::Kind::Written);
    event.write = write;
    event.reply = m_master.Write(write);
    Report(std::move(event));
}

// Runs before each row's request, so that a write waits for the request under way and not for the
// rest of the cycle. It also publishes the states of the rows read so far. The answer is false
// after StopPoll or once the worker is quitting.
bool PollWorker::WritesBetween()
{
    std::unique_lock lock(m_lock);
    if (m_startsAsked == 0)
        m_states = m_table->States();
    while (!m_writes.empty() && !m_quit) {
        const ModbusWrite write = std::move(m_writes.front());
        m_writes.pop_front();
        lock.unlock();
        DoWrite(write);
        lock.lock();
    }
    return m_polling && !m_quit;
}

void PollWorker::Cycle()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    const PollCycle cycle = m_table->Poll(m_master, [this] { return WritesBetween(); });
    {
        const std::lock_guard guard(m_lock);
        if (m_startsAsked == 0)
            m_states = m_table->States();
    }
    // Only a whole cycle is logged; one that was stopped has fewer replies than rows.
    if (m_log && cycle.replies.size() == std::size_t(m_table->Rows().size())) {
        QString why;
        if (!m_log->Add(CsvLine(m_table->Rows(), cycle), &why)) {
            // Dropping the log closes it, so the failure is reported once and the poll goes on
            // without a log.
            m_log.reset();
            Event event(Event::Kind::LogFailed);
            event.text = why;
            Report(std::move(event));
        }
    }
    const Clock::time_point now = Clock::now();
    // With a period of 1000 ms, a cycle that took 300 is followed by the next 700 later, and one
    // that took 1200 by the next at once; missed times are not caught up.
    m_nextCycle = std::max(began + std::chrono::milliseconds(m_periodMs), now);
    // With the port gone every request fails at once: the next try waits as
    // long as an answer would have, so a poll without a pause does not spin.
    const bool portGone = !cycle.replies.empty() && std::all_of(cycle.replies.begin(), cycle.replies.end(), [](const ModbusReply& reply) {
        return reply.outcome == ModbusOutcome::PortFailed;
    });
    if (portGone)
        m_nextCycle = std::max(m_nextCycle, now + std::chrono::milliseconds(m_master.Link().responseMs));
}
