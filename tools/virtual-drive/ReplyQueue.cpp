/*
 * Keeps answers in a first-in, first-out queue with their due times, and a byte count that push
 * raises and takeDue lowers.
 */
#include "ReplyQueue.h"

ReplyQueue::ReplyQueue(std::chrono::milliseconds delay)
    : m_delay(delay)
{
}

void ReplyQueue::push(std::string reply, DriveClock::time_point now)
{
    if (reply.empty())
        return;
    m_waitingBytes += reply.size();
    m_waiting.emplace_back(now + m_delay, std::move(reply));
}

std::string ReplyQueue::takeDue(DriveClock::time_point now)
{
    std::string due;
    // Only the front is tested, so an answer already due waits behind a later one.
    while (!m_waiting.empty() && m_waiting.front().first <= now) {
        due += m_waiting.front().second;
        m_waitingBytes -= m_waiting.front().second.size();
        m_waiting.pop_front();
    }
    return due;
}

std::optional<DriveClock::time_point> ReplyQueue::nextDue() const
{
    if (m_waiting.empty())
        return std::nullopt;
    return m_waiting.front().first;
}
