#include "ModbusPump.h"

#include "RecordFolder.h"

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
    const std::optional<DriveClock::time_point> toSlave = m_toSlavePace.nextDue();
    const std::optional<DriveClock::time_point> toLine = m_toLinePace.nextDue();
    if (toSlave && toLine)
        return std::min(*toSlave, *toLine);
    return toSlave ? toSlave : toLine;
}

bool ModbusPump::receive(bool forward)
{
    char buffer[4096];
    const ssize_t count = read(m_master, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    if (count <= 0)
        fail("read from the terminal");
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    if (m_record)
        m_record->received(bytes);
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
    if (count < 0 && errno != ECONNRESET)
        fail("read from the Modbus slave");
    if (count <= 0)
        return false;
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
    const ssize_t written = write(m_master, m_toLine.data(), m_toLine.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
        fail("write to the terminal");
    }
    m_toLine.erase(0, static_cast<std::size_t>(written));
}

bool ModbusPump::sendToSlave()
{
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
