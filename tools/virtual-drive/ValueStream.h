#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <functional>
#include <string>

// The values mode's stream: a line of values (asked of `lineAt` when it is due) after
// another, at no more than a given number of bytes a second. Held back for longer than a
// burst (an answer was going out, the peer did not read), it does not make up for the
// time lost but goes on at its rate.
class ValueStream
{
public:
    using LineAt = std::function<std::string(DriveClock::time_point)>;
    // The most lines taken at once.
    static constexpr int burst = 64;

    ValueStream(int bytesPerSecond, DriveClock::time_point start, LineAt lineAt);

    // Removes and returns the lines due by now.
    std::string takeDue(DriveClock::time_point now);
    DriveClock::time_point nextDue() const { return m_next; }
    // The lines taken so far.
    long long lines() const { return m_lines; }

private:
    int m_bytesPerSecond;
    DriveClock::time_point m_next;
    LineAt m_lineAt;
    long long m_lines = 0;
};
