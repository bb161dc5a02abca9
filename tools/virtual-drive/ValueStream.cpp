#include "ValueStream.h"

ValueStream::ValueStream(int bytesPerSecond, DriveClock::time_point start, LineAt lineAt)
    : m_bytesPerSecond(bytesPerSecond)
    , m_next(start)
    , m_lineAt(std::move(lineAt))
{
}

// Each line holds the next back for as long as its bytes take at the rate, rounded up,
// so that the stream is never faster than its rate.
std::string ValueStream::takeDue(DriveClock::time_point now)
{
    std::string due;
    std::chrono::nanoseconds interval {};
    for (int n = 0; n < burst && m_next <= now; ++n) {
        const std::string line = m_lineAt(m_next);
        due += line;
        ++m_lines;
        interval = std::chrono::nanoseconds(
            (static_cast<long long>(line.size()) * 1'000'000'000 + m_bytesPerSecond - 1) / m_bytesPerSecond);
        m_next += interval;
    }
    if (m_next <= now)
        m_next = now + interval;
    return due;
}
