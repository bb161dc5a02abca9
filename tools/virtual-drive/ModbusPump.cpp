#include "ModbusPump.h"

#include "RecordFolder.h"
#include "TerminalIo.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

ModbusPump::ModbusPump(std::vector<int> slaveFds, std::chrono::nanoseconds byteTime,
                       std::chrono::milliseconds turnaround, RecordFolder *record)
    : m_slaves(std::move(slaveFds))
    , m_byteTime(byteTime)
    , m_turnaround(turnaround)
    , m_delays(m_slaves.size())
    , m_record(record)
    , m_toSlavePace(byteTime)
    , m_toLinePace(byteTime)
    , m_toSlaves(m_slaves.size())
{
}

void ModbusPump::plugIn(int masterFd)
{
    m_master = masterFd;
}

// What the line still carried is gone with it; a slave in the middle of a frame sees the
// rest never come and drops it.
void ModbusPump::unplug()
{
    m_master = -1;
    m_toSlavePace = LinePacer(m_byteTime);
    m_toLinePace = LinePacer(m_byteTime);
    m_toLine.clear();
}

std::optional<DriveClock::time_point> ModbusPump::nextWake() const
{
    return Earliest(m_toSlavePace.nextDue(), m_toLinePace.nextDue());
}

bool ModbusPump::receive(bool forward)
{
    char buffer[4096];
    const std::optional<std::string_view> read = ReadTerminal(m_master, buffer, m_record);
    if (!read)
        return false;
    const std::string_view bytes = *read;
    if (forward)
        m_toSlavePace.push(bytes, DriveClock::now());
    return true;
}

bool ModbusPump::collect(std::size_t slave)
{
    char buffer[4096];
    const ssize_t count = read(m_slaves[slave], buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (count < 0 && errno != ECONNRESET)
        fail("read from the Modbus slave");
    if (count <= 0)
        return false;
    // A reply with nowhere to go is dropped, as a line with no master on it drops it.
    if (isPluggedIn())
        m_toLinePace.push(std::string_view(buffer, static_cast<std::size_t>(count)),
                          DriveClock::now() + m_turnaround + m_delays[slave]);
    return true;
}

void ModbusPump::advance()
{
    const DriveClock::time_point now = DriveClock::now();
    const std::string due = m_toSlavePace.takeDue(now);
    if (!due.empty()) {
        for (std::string &pending : m_toSlaves)
            pending += due;
    }
    m_toLine += m_toLinePace.takeDue(now);
}

void ModbusPump::sendToLine()
{
    if (isPluggedIn())
        WriteTerminal(m_master, m_toLine);
}

bool ModbusPump::sendToSlave(std::size_t slave)
{
    std::string &pending = m_toSlaves[slave];
    const ssize_t written = send(m_slaves[slave], pending.data(), pending.size(), MSG_NOSIGNAL);
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return true;
        if (errno == EPIPE || errno == ECONNRESET)
            return false;
        fail("write to the Modbus slave");
    }
    pending.erase(0, static_cast<std::size_t>(written));
    return true;
}
