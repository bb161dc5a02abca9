#pragma once

#include "DriveLogic.h"

#include <string>
#include <string_view>

// The motor behind the drive taking commands, as its values mode prints it: "MA n" moves
// to position n (counts, 10000 a turn), "MR n" by n, "H" home to 0, "JGF" and "JGR" jog
// at the jog speed ("PN14=rpm", 300 at the start) until "JG0" or "STOP", which holds
// where the motor is. The position follows its target as a servo loop does, settling in
// about a quarter of a second with a little overshoot, so a move is a step response.
// Time goes in steps of a millisecond; it follows exactly however often it is looked at.
class DriveMotion
{
public:
    explicit DriveMotion(DriveClock::time_point start);

    // A command line, without its line end, taken at `now`.
    void command(std::string_view line, DriveClock::time_point now);
    // Brings the motor up to `now`; an earlier time leaves it as it is.
    void advance(DriveClock::time_point now);

    long long position() const;
    // In rpm.
    int speed() const;
    // In 0.01 A, with the sign of the acceleration.
    int current() const;

    // "pos:1234,vel:56,cur:7\r\n", as a drive program prints it.
    std::string valuesLine() const;

private:
    DriveClock::time_point m_last;
    double m_target = 0;
    double m_position = 0;
    double m_velocity = 0;      // counts a second
    double m_acceleration = 0;  // counts a second a second
    int m_jog = 0;              // -1, 0 or 1
    double m_jogSpeed;          // counts a second
};
