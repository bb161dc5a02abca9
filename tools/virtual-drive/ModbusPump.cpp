#include "ModbusPump.h"

#include "TerminalIo.h"

#include <algorithm>
#include <poll.h>
#include <span>

ModbusPump::ModbusPump(std::chrono::nanoseconds byteTime, std::chrono::nanoseconds silence,
                       std::chrono::milliseconds turnaround, std::size_t slaves, RecordFolder* record)
    : m_byteTime(byteTime), m_turnaround(turnaround), m_delays(slaves), m_record(record), m_intake(byteTime),
      m_framer(byteTime, silence), m_toLinePace(byteTime)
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
    m_intake.fallQuiet();
    m_framer.clear();
    m_toLinePace = LinePacer(m_byteTime);
    m_lastAnswerLeaves = DriveClock::time_point::min();
    m_toLine.clear();
}

short ModbusPump::pollEvents() const
{
    return static_cast<short>((m_intake.isQuiet() ? POLLIN : 0) | (m_toLine.empty() ? 0 : POLLOUT));
}

std::optional<DriveClock::time_point> ModbusPump::nextWake() const
{
    return Earliest(Earliest(m_intake.nextByte(), m_framer.frameEnd()), m_toLinePace.nextDue());
}

std::vector<RtuFramer::Frame> ModbusPump::receive(short revents)
{
    std::vector<RtuFramer::Frame> frames;
    if (!isPluggedIn())
        return frames;
    const bool waiting = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (waiting || (!m_intake.isQuiet() && m_intake.allowance(DriveClock::now()) > 0))
        take(frames);
    if (std::optional<RtuFramer::Frame> ended = m_framer.take(DriveClock::now()))
        frames.push_back(std::move(*ended));
    return frames;
}

// Reads once, as much as the line has brought.
void ModbusPump::take(std::vector<RtuFramer::Frame>& frames)
{
    const DriveClock::time_point now = DriveClock::now();
    m_intake.start(now);
    char buffer[4096];
    const std::size_t allowed = std::min(m_intake.allowance(now), sizeof buffer);
    if (allowed == 0)
        return;
    // The first byte began to come as the one before it ended, or now on a line that was
    // quiet (or takes no time).
    const std::optional<DriveClock::time_point> nextByte = m_intake.nextByte();
    const DriveClock::time_point start = nextByte ? *nextByte - m_byteTime : now;
    const std::optional<std::string_view> read = ReadTerminal(m_master, std::span(buffer, allowed), m_record);
    m_intake.took(read ? read->size() : 0, allowed);
    if (!read)
        return;
    if (std::optional<RtuFramer::Frame> ended = m_framer.receive(*read, start))
        frames.push_back(std::move(*ended));
}

bool ModbusPump::answer(std::size_t slave, std::string_view bytes, DriveClock::time_point ended)
{
    // An answer with nowhere to go is dropped, as a line with no master on it drops it.
    if (!isPluggedIn() || m_toLine.size() + m_toLinePace.waitingBytes() + bytes.size() > maxWaiting)
        return false;
    // Answers leave in the order they were given, a late slave's holding up the ones
    // after it, as on one line.
    m_lastAnswerLeaves = std::max(m_lastAnswerLeaves, ended + m_turnaround + m_delays[slave]);
    m_toLinePace.push(bytes, m_lastAnswerLeaves);
    return true;
}

void ModbusPump::transmit()
{
    m_toLine += m_toLinePace.takeDue(DriveClock::now());
    if (isPluggedIn() && !m_toLine.empty())
        WriteTerminal(m_master, m_toLine);
}

void ModbusPump::drain()
{
    if (!isPluggedIn())
        return;
    char buffer[4096];
    while (ReadTerminal(m_master, buffer, m_record)) {
    }
}
