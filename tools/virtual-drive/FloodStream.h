#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <cstddef>
#include <string>

// The flood fault's stream of printable lines, "FLOOD 000000\r\n", "FLOOD 000001\r\n" and
// on, numbered round from 999999 back to 0, at no more than a given number of bytes a
// second. Held back for longer than a burst (an answer was going out, the peer did not
// read), it does not make up for the time lost but goes on at its rate.
class FloodStream
{
public:
    static constexpr std::size_t lineLength = 14;
    // The most lines taken at once.
    static constexpr int burst = 64;

    // The first line is due at `start`.
    FloodStream(int bytesPerSecond, DriveClock::time_point start);

    // Requires 0 <= number <= 999999.
    static std::string line(int number);

    // Removes and returns the lines due by now.
    std::string takeDue(DriveClock::time_point now);
    DriveClock::time_point nextDue() const { return m_next; }

private:
    std::chrono::nanoseconds m_interval;
    DriveClock::time_point m_next;
    int m_number = 0;
};
