/*
 * Moves bytes both ways in three stages: receive and collect read and push into a pacer, advance
 * moves what has come due into m_toSlave and m_toLine, and sendToSlave and sendToLine write from
 * those strings and keep what was not taken. Freshly read bytes are therefore not sendable until
 * advance has run, and nextWake tells how long a caller may sleep before running it again.
 */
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

ModbusPump::ModbusPump(int masterFd, int slaveFd, std::chrono::nanoseconds byteTime,
                       std::chrono::milliseconds turnaround, RecordFolder *record)
    : m_master(masterFd)
    , m_slave(slaveFd)
    , m_turnaround(turnaround)
    , m_record(record)
    , m_toSlavePace(byteTime)
    , m_toLinePace(byteTime)
{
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
    // With forward unset the bytes are still drained from the terminal and recorded, but go no
    // further.
    if (forward)
        m_toSlavePace.push(bytes, DriveClock::now());
    return true;
}

bool ModbusPump::collect()
{
    char buffer[4096];
    const ssize_t count = read(m_slave, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    // A reset connection is treated like the end of input below: the slave's end is closed, which
    // is no error here.
    if (count < 0 && errno != ECONNRESET)
        fail("read from the Modbus slave");
    if (count <= 0)
        return false;
    // A push time in the future is what makes the turnaround: a reply read at t enters the pacer
    // as if it arrived at t + m_turnaround.
    m_toLinePace.push(std::string_view(buffer, static_cast<std::size_t>(count)), DriveClock::now() + m_turnaround);
    return true;
}

void ModbusPump::advance()
{
    const DriveClock::time_point now = DriveClock::now();
    m_toSlave += m_toSlavePace.takeDue(now);
    m_toLine += m_toLinePace.takeDue(now);
}

void ModbusPump::sendToLine()
{
    WriteTerminal(m_master, m_toLine);
}

bool ModbusPump::sendToSlave()
{
    // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a SIGPIPE, which would by
    // default end the process.
    const ssize_t written = send(m_slave, m_toSlave.data(), m_toSlave.size(), MSG_NOSIGNAL);
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return true;
        if (errno == EPIPE || errno == ECONNRESET)
            return false;
        fail("write to the Modbus slave");
    }
    m_toSlave.erase(0, static_cast<std::size_t>(written));
    return true;
}
