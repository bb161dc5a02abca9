/*
 * Compares each value with the one taken before it, so a crossing lies between two neighbouring
 * values; firing disarms the trigger.
 */
#include "core/LevelTrigger.h"

#include <cmath>

void LevelTrigger::Arm(int series, double level, Edge edge)
{
    m_armed = true;
    m_series = series;
    m_level = level;
    m_edge = edge;
    m_previous.reset();
}

void LevelTrigger::Disarm()
{
    m_armed = false;
    m_previous.reset();
}

std::optional<double> LevelTrigger::Take(double seconds, double value)
{
    // A NaN is dropped before it is stored, so 4, NaN, 6 still crosses 5.
    if (!m_armed || std::isnan(value))
        return std::nullopt;
    const std::optional<double> previous = m_previous;
    m_previous = value;
    if (!previous)
        return std::nullopt;
    // The earlier value must be strictly short of the level: rising at 5, the pair 4, 5 fires, but
    // 5, 6 does not.
    const bool crossed = m_edge == Edge::Rising ? *previous < m_level && value >= m_level
                                                : *previous > m_level && value <= m_level;
    if (!crossed)
        return std::nullopt;
    Disarm();
    return seconds;
}
