#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <cstddef>
#include <optional>

// How fast the drive takes bytes from its terminal: no faster than a line of a given speed
// brings them, so that a peer that writes faster finds its bytes waiting in the terminal,
// as they would wait in a real port's output buffer. A quiet line starts when the drive
// finds bytes waiting: the first is in one byte time later, each further one a byte time
// after the one before, and the line falls quiet again when the terminal runs dry. Without
// a byte time, bytes are taken as soon as they are there.
class LineIntake
{
public:
    explicit LineIntake(std::chrono::nanoseconds byteTime = {});

    // Whether the drive watches the terminal for bytes; while the line is busy it only
    // takes them at their times.
    bool isQuiet() const { return !m_lineFree; }
    // Bytes were found waiting at `now`; starts a quiet line.
    void start(DriveClock::time_point now);
    // How many bytes the line has brought by now and the drive has not taken; without a
    // byte time, no limit.
    std::size_t allowance(DriveClock::time_point now) const;
    // The drive took `count` of the `allowed` bytes; fewer means that no more were waiting.
    void took(std::size_t count, std::size_t allowed);
    // The line is gone, and with it what it was bringing.
    void fallQuiet() { m_lineFree.reset(); }
    // When the next byte is in, while the line is busy.
    std::optional<DriveClock::time_point> nextByte() const;

private:
    std::chrono::nanoseconds m_byteTime;
    // When the last byte taken was in; none while the line is quiet.
    std::optional<DriveClock::time_point> m_lineFree;
};
