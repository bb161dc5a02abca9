/*
 * Paces bytes with a queue of chunks, each with the time it came, and one moment at which the line
 * is free again. Both that moment and the front chunk's time hold a byte back, and taking bytes
 * moves the moment on.
 */
#include "LinePacer.h"

#include <algorithm>

LinePacer::LinePacer(std::chrono::nanoseconds byteTime)
    : m_byteTime(byteTime)
{
}

std::chrono::nanoseconds LinePacer::byteTimeAt(int baud)
{
    constexpr long long bitsPerByte = 10;
    constexpr long long nanosecondsPerSecond = 1'000'000'000;
    // Adding baud - 1 rounds up: 9600 baud gives 1041667 ns, not 1041666. `baud` must be above 0.
    return std::chrono::nanoseconds((bitsPerByte * nanosecondsPerSecond + baud - 1) / baud);
}

void LinePacer::push(std::string_view bytes, DriveClock::time_point came)
{
    if (bytes.empty())
        return;
    m_waiting.emplace_back(came, std::string(bytes));
    m_waitingBytes += bytes.size();
}

std::string LinePacer::takeDue(DriveClock::time_point now)
{
    std::string due;
    while (!m_waiting.empty()) {
        auto &[came, bytes] = m_waiting.front();
        const DriveClock::time_point start = std::max(came, m_lineFree);
        if (start > now)
            break;
        // The zero case must stay clear of the division.
        const std::size_t through = m_byteTime == m_byteTime.zero()
            ? bytes.size()
            : std::min<std::size_t>(bytes.size(), static_cast<std::size_t>((now - start) / m_byteTime));
        due.append(bytes, 0, through);
        m_waitingBytes -= through;
        // With 100 ns a byte and 250 ns passed, two bytes go and the line is free at 200, so the
        // odd 50 ns still count.
        m_lineFree = start + static_cast<long long>(through) * m_byteTime;
        if (through < bytes.size()) {
            bytes.erase(0, through);
            break;
        }
        m_waiting.pop_front();
    }
    return due;
}

std::optional<DriveClock::time_point> LinePacer::nextDue() const
{
    if (m_waiting.empty())
        return std::nullopt;
    return std::max(m_waiting.front().first, m_lineFree) + m_byteTime;
}
