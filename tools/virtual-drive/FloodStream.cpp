/*
 * Emits numbered lines on a schedule: each line taken moves the due time on by one interval.
 */
#include "FloodStream.h"

namespace {

constexpr int numbers = 1'000'000;

}

// Rounded up, so that the stream is never faster than its rate.
FloodStream::FloodStream(int bytesPerSecond, DriveClock::time_point start)
    : m_interval((static_cast<long long>(lineLength) * 1'000'000'000 + bytesPerSecond - 1) / bytesPerSecond)
    , m_next(start)
{
}

std::string FloodStream::line(int number)
{
    // Offset 11 is the last of the six digits; filled from the right, 42 gives "FLOOD 000042".
    std::string text = "FLOOD 000000\r\n";
    for (auto digit = text.begin() + 11; number > 0; --digit, number /= 10)
        *digit = static_cast<char>('0' + number % 10);
    return text;
}

std::string FloodStream::takeDue(DriveClock::time_point now)
{
    std::string due;
    for (int n = 0; n < burst && m_next <= now; ++n) {
        due += line(m_number);
        m_number = (m_number + 1) % numbers;
        m_next += m_interval;
    }
    // Still behind after a full burst: the lost time is skipped, but the numbering goes on without
    // a gap.
    if (m_next <= now)
        m_next = now + m_interval;
    return due;
}
