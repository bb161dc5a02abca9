#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

// Holds the drive's answers back for a delay, so that a peer can be tested against a
// drive that answers late. Answers keep their order, also when the delay changes (one
// held back for a longer delay holds back the ones after it); with no delay they are due
// at once.
class ReplyQueue
{
public:
    explicit ReplyQueue(std::chrono::milliseconds delay = {});

    // For the answers pushed from now on.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    void clear()
    {
        m_waiting.clear();
        m_waitingBytes = 0;
    }

    void push(std::string reply, DriveClock::time_point now);
    // Removes and returns, in order, the answers due by now.
    std::string takeDue(DriveClock::time_point now);
    std::optional<DriveClock::time_point> nextDue() const;
    // How many bytes of answers are held back.
    std::size_t waitingBytes() const { return m_waitingBytes; }

private:
    std::chrono::milliseconds m_delay;
    std::size_t m_waitingBytes = 0;
    std::deque<std::pair<DriveClock::time_point, std::string>> m_waiting;
};
