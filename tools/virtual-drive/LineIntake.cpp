/*
 * Paces reading by one time mark: allowance counts the whole byte times since it, and took moves
 * it on or clears it.
 */
#include "LineIntake.h"

#include <limits>

LineIntake::LineIntake(std::chrono::nanoseconds byteTime)
    : m_byteTime(byteTime)
{
}

void LineIntake::start(DriveClock::time_point now)
{
    if (m_byteTime > m_byteTime.zero() && !m_lineFree)
        m_lineFree = now;
}

std::size_t LineIntake::allowance(DriveClock::time_point now) const
{
    if (m_byteTime == m_byteTime.zero())
        return std::numeric_limits<std::size_t>::max();
    if (!m_lineFree || now < *m_lineFree)
        return 0;
    return static_cast<std::size_t>((now - *m_lineFree) / m_byteTime);
}

void LineIntake::took(std::size_t count, std::size_t allowed)
{
    if (!m_lineFree)
        return;
    // Moving on by the bytes taken, not to the present, keeps the fraction: after 2.5 byte times 2
    // bytes are allowed, and half a byte time stays to their credit.
    if (count < allowed)
        m_lineFree.reset();
    else
        *m_lineFree += static_cast<long long>(count) * m_byteTime;
}

std::optional<DriveClock::time_point> LineIntake::nextByte() const
{
    if (!m_lineFree)
        return std::nullopt;
    return *m_lineFree + m_byteTime;
}
