/*
 * Simulates the motor behind the Modbus slave and lays its state out as registers and inputs. Only
 * advance changes that state, up to the moment the caller gives; the other methods report that
 * moment and read no clock. Position, speed and current read after one advance therefore belong
 * together.
 */
#include "SlaveMap.h"

#include <bit>
#include <cstdlib>

MotorMotion::MotorMotion(DriveClock::time_point start)
    : m_last(start)
    , m_start(start)
{
}

void MotorMotion::advance(DriveClock::time_point now, bool servoOn, bool run, std::int16_t setSpeedRpm)
{
    m_servoOn = servoOn;
    m_running = servoOn && run;
    m_speed = setSpeedRpm;
    // A time not past the last one still takes over the coils and the speed but moves nothing, so
    // no stretch is counted twice.
    if (now <= m_last)
        return;
    if (m_running) {
        constexpr long long perMinute = 60'000'000'000LL;
        const long long nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last).count();
        // At 1000 rpm, 1 ms gives 10^13, which is 166 counts with 4 x 10^10 left for the next
        // call. In 64 bits the product would overflow after about 15 minutes at that speed.
        const __int128 travelled = static_cast<__int128>(m_speed) * slavemap::countsPerTurn * nanoseconds + m_remainder;
        // The position goes round as a 32-bit counter does.
        m_position = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_position)
                                               + static_cast<std::uint32_t>(static_cast<long long>(travelled / perMinute)));
        m_remainder = static_cast<long long>(travelled % perMinute);
    } else {
        m_remainder = 0;
    }
    m_last = now;
}

std::uint16_t MotorMotion::current() const
{
    if (!m_servoOn)
        return 0;
    const long long tenths = std::chrono::duration_cast<std::chrono::milliseconds>(m_last - m_start).count() / 100;
    const int ripple = static_cast<int>(tenths % 5);
    // At 1000 rpm, either way round, this gives 200 to 204.
    return static_cast<std::uint16_t>((m_running ? 150 + std::abs(m_speed) / 20 : 5) + ripple);
}

void MotorMotion::inputRegisters(std::span<std::uint16_t, slavemap::inputRegisters> registers) const
{
    for (std::uint16_t &value : registers)
        value = 0;
    const auto position = static_cast<std::uint32_t>(m_position);
    registers[0] = static_cast<std::uint16_t>(position >> 16);
    registers[1] = static_cast<std::uint16_t>(position);
    registers[2] = static_cast<std::uint16_t>(speed());
    registers[3] = current();
    registers[4] = 3105;
    const auto temperature = std::bit_cast<std::uint32_t>(36.5f);
    registers[5] = static_cast<std::uint16_t>(temperature >> 16);
    registers[6] = static_cast<std::uint16_t>(temperature);
}

void MotorMotion::discreteInputs(std::span<std::uint8_t, slavemap::discreteInputs> inputs) const
{
    for (std::uint8_t &input : inputs)
        input = 0;
    inputs[0] = 1;
    inputs[1] = m_servoOn;
    inputs[2] = m_running;
}
