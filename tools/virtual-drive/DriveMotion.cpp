/*
 * Simulates a motor as a damped spring pulled towards a target. Commands only move the target or
 * set the jog; advance() then integrates acceleration, velocity and position in fixed steps, and
 * the getters round that state without moving time on. A caller therefore advances to the present
 * before reading values.
 */
#include "DriveMotion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double countsPerTurn = 10000;
constexpr double pi = 3.14159265358979323846;
// A loop of 4 Hz at half of critical damping: about 16 % overshoot.
constexpr double naturalFrequency = 2 * pi * 4;
constexpr double damping = 0.5;
constexpr double step = 0.001;
// Longer quiet spells than this are not stepped through: the motor has settled.
constexpr long long mostSteps = 60'000;

double countsPerSecond(double rpm)
{
    return rpm * countsPerTurn / 60;
}

// The whole number after `prefix` at the start of `line`, if that is all the line holds.
bool numberAfter(std::string_view line, std::string_view prefix, long long &number)
{
    if (line.substr(0, prefix.size()) != prefix)
        return false;
    const std::string text(line.substr(prefix.size()));
    // Without this check "MA " would pass as a move to 0, because strtoll would stop at once on
    // the terminating null.
    if (text.empty())
        return false;
    char *end = nullptr;
    number = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

}

DriveMotion::DriveMotion(DriveClock::time_point start)
    : m_last(start)
    , m_jogSpeed(countsPerSecond(300))
{
}

void DriveMotion::command(std::string_view line, DriveClock::time_point now)
{
    // The time before the command has to run under the old target and jog.
    advance(now);
    long long number = 0;
    if (numberAfter(line, "MA ", number)) {
        m_jog = 0;
        m_target = static_cast<double>(number);
    } else if (numberAfter(line, "MR ", number)) {
        m_jog = 0;
        // Counts from the target, not the position: "MA 1000" and then "MR 500" on the way end at
        // 1500.
        m_target += static_cast<double>(number);
    } else if (line == "H") {
        m_jog = 0;
        m_target = 0;
    } else if (line == "JGF" || line == "JGR") {
        m_jog = line == "JGF" ? 1 : -1;
        m_target = m_position;
    } else if (line == "JG0" || line == "STOP") {
        m_jog = 0;
        // The velocity is kept, so a moving motor runs past this point and swings back to it.
        m_target = m_position;
    } else if (numberAfter(line, "PN14=", number) && number >= 0) {
        m_jogSpeed = countsPerSecond(static_cast<double>(number));
    }
}

void DriveMotion::advance(DriveClock::time_point now)
{
    if (now <= m_last)
        return;
    const long long steps = (now - m_last) / std::chrono::milliseconds(1);
    // Only whole steps are taken off the clock. After 2.7 ms two are run and 0.7 ms stays for the
    // next call, so frequent calls lose no time.
    m_last += std::chrono::milliseconds(steps);
    for (long long n = 0; n < std::min(steps, mostSteps); ++n) {
        // At 300 rpm, 50000 counts a second, a jog shifts the target by 50 counts a step.
        m_target += m_jog * m_jogSpeed * step;
        m_acceleration = naturalFrequency * naturalFrequency * (m_target - m_position)
            - 2 * damping * naturalFrequency * m_velocity;
        m_velocity += m_acceleration * step;
        m_position += m_velocity * step;
    }
}

long long DriveMotion::position() const
{
    return std::llround(m_position);
}

int DriveMotion::speed() const
{
    return static_cast<int>(std::lround(m_velocity * 60 / countsPerTurn));
}

int DriveMotion::current() const
{
    return static_cast<int>(std::lround(m_acceleration / 10000));
}

std::string DriveMotion::valuesLine() const
{
    char line[80];
    std::snprintf(line, sizeof line, "pos:%lld,vel:%d,cur:%d\r\n", position(), speed(), current());
    return line;
}
