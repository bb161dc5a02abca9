#pragma once

#include "DriveLogic.h"

#include <cstdint>
#include <span>

// What the drive's Modbus slave holds, as a master reads it (addresses from 0):
//
// coils (16)              0 servo on; 1 run: with the servo on, the motor turns at the
//                         set speed; 2 to 15 kept as written
// discrete inputs (16)    0 ready (always on); 1 servo on; 2 running; 3 to 15 off
// holding registers       all 65536, kept as written; 0 at the start but for
//                         100 the set speed in rpm (signed, 1000), 101 the acceleration
//                         time in ms (200), 120 and 121 the serial number, a 32-bit
//                         integer with its high word first (20260103); 399 is where
//                         the configurator's rate test writes (its address 40400)
// input registers (16)    0 and 1 the position in counts, 10000 a turn (32-bit signed,
//                         high word first); 2 the speed in rpm (signed); 3 the current
//                         in 0.01 A; 4 the bus voltage in 0.1 V (3105); 5 and 6 the
//                         temperature in degrees as a float, high word first (36.5);
//                         7 to 15 zero
//
// Anything past them is answered with exception 02 (illegal data address).
namespace slavemap {

inline constexpr int coils = 16;
inline constexpr int discreteInputs = 16;
inline constexpr int holdingRegisters = 65536;
inline constexpr int inputRegisters = 16;

inline constexpr int servoOnCoil = 0;
inline constexpr int runCoil = 1;
inline constexpr int setSpeedRegister = 100;
inline constexpr int countsPerTurn = 10000;

struct Held
{
    int address;
    std::uint16_t value;
};
// The holding registers that do not start at 0.
inline constexpr Held startValues[] = {
    { 100, 1000 },
    { 101, 200 },
    { 120, 20260103 >> 16 },
    { 121, 20260103 & 0xffff },
};

}

// The motor behind the slave: while the servo is on and the run coil set it turns at the
// set speed, and its position follows, exactly, however often it is looked at.
class MotorMotion
{
public:
    explicit MotorMotion(DriveClock::time_point start);

    // Brings the motor up to `now`, with the coils and the set speed it has had since the
    // last call.
    void advance(DriveClock::time_point now, bool servoOn, bool run, std::int16_t setSpeedRpm);

    std::int32_t position() const { return m_position; }
    std::int16_t speed() const { return m_running ? m_speed : 0; }
    bool running() const { return m_running; }
    // In 0.01 A: none with the servo off, a little when it holds, more when it turns, with
    // a ripple that changes every 100 ms.
    std::uint16_t current() const;

    // The input registers and discrete inputs as a master reads them.
    void inputRegisters(std::span<std::uint16_t, slavemap::inputRegisters> registers) const;
    void discreteInputs(std::span<std::uint8_t, slavemap::discreteInputs> inputs) const;

private:
    DriveClock::time_point m_last;
    DriveClock::time_point m_start;
    bool m_servoOn = false;
    bool m_running = false;
    std::int16_t m_speed = 0;
    std::int32_t m_position = 0;
    // What is not yet a whole count, in counts times nanoseconds per minute, so that no
    // fraction is lost.
    long long m_remainder = 0;
};
