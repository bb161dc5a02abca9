#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Lets bytes through no faster than a serial line carries them. A byte is through one
// byte time after it came or after the byte before it was through, whichever is later:
// the last of its bits has then left a line that was busy with the bytes before. Each
// deadline follows from the one before, not from when the bytes were taken, so a taker
// that comes late gets everything that is through by then and the line keeps its speed.
// With no byte time, bytes are through as soon as they come.
class LinePacer
{
public:
    explicit LinePacer(std::chrono::nanoseconds byteTime = {});

    // The time of one byte of ten bits (start, eight data, stop) at `baud`, rounded up
    // so that the line is never faster than the speed.
    static std::chrono::nanoseconds byteTimeAt(int baud);

    // `came` may lie ahead: the bytes then wait for it, as a reply waits out a turnaround.
    // It must not be earlier than that of the bytes pushed before.
    void push(std::string_view bytes, DriveClock::time_point came);
    // Removes and returns, in order, the bytes that are through by now.
    std::string takeDue(DriveClock::time_point now);
    std::optional<DriveClock::time_point> nextDue() const;
    bool isEmpty() const { return m_waiting.empty(); }
    // How many bytes are not through yet.
    std::size_t waitingBytes() const { return m_waitingBytes; }

private:
    std::chrono::nanoseconds m_byteTime;
    std::deque<std::pair<DriveClock::time_point, std::string>> m_waiting;
    std::size_t m_waitingBytes = 0;
    // When the last byte let through was through.
    DriveClock::time_point m_lineFree = DriveClock::time_point::min();
};
