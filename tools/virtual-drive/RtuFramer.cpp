/*
 * Gathers bytes into one pending frame and closes it once the line has been silent long enough.
 * receive finds the silence from the start time of the next bytes, take from the clock. Both close
 * the frame through end, which also resets the state for the next one.
 */
#include "RtuFramer.h"

#include "LinePacer.h"

RtuFramer::RtuFramer(std::chrono::nanoseconds byteTime, std::chrono::nanoseconds silence)
    : m_byteTime(byteTime), m_silence(silence)
{
}

std::chrono::nanoseconds RtuFramer::silenceAt(int baud)
{
    constexpr std::chrono::nanoseconds fastLineSilence = std::chrono::microseconds(1750);
    if (baud <= 0 || baud > 19200)
        return fastLineSilence;
    // Seven half characters, rounded up: a byte time of 3 ns gives (21 + 1) / 2 = 11 ns.
    return (LinePacer::byteTimeAt(baud) * 7 + std::chrono::nanoseconds(1)) / 2;
}

std::optional<RtuFramer::Frame> RtuFramer::receive(std::string_view bytes, DriveClock::time_point start)
{
    if (bytes.empty())
        return std::nullopt;
    std::optional<Frame> ended;
    if (m_lastByteEnd && start - *m_lastByteEnd >= m_silence)
        ended = end();
    // With 250 bytes held and 10 coming, 6 are kept and the frame counts as overlong.
    const std::size_t room = maxFrameLength - m_bytes.size();
    m_bytes.append(bytes.substr(0, room));
    m_overlong = m_overlong || bytes.size() > room;
    m_lastByteEnd = start + static_cast<long long>(bytes.size()) * m_byteTime;
    return ended;
}

std::optional<RtuFramer::Frame> RtuFramer::take(DriveClock::time_point now)
{
    const std::optional<DriveClock::time_point> due = frameEnd();
    if (!due || now < *due)
        return std::nullopt;
    return end();
}

std::optional<DriveClock::time_point> RtuFramer::frameEnd() const
{
    if (!m_lastByteEnd)
        return std::nullopt;
    return *m_lastByteEnd + m_silence;
}

void RtuFramer::clear()
{
    m_bytes.clear();
    m_overlong = false;
    m_lastByteEnd.reset();
}

std::optional<RtuFramer::Frame> RtuFramer::end()
{
    std::optional<Frame> ended;
    // frameEnd needs m_lastByteEnd, so the frame is built before clear resets it.
    if (!m_overlong)
        ended = Frame{std::move(m_bytes), *frameEnd()};
    clear();
    return ended;
}
