#pragma once

#include <optional>

// A single-shot trigger on one series: once armed, the first pair of
// values that crosses the level on the chosen edge fires it, and it stays
// fired until armed again. The value taken first after arming only sets
// where the series stands, so a series already past the level does not fire.
class LevelTrigger {
public:
    enum class Edge { Rising, Falling };

    void Arm(int series, double level, Edge edge);
    void Disarm();
    bool Armed() const { return m_armed; }
    int Series() const { return m_series; }

    // The series' next value; the time it crossed the level when it fires.
    std::optional<double> Take(double seconds, double value);

private:
    bool m_armed = false;
    int m_series = -1;
    double m_level = 0;
    Edge m_edge = Edge::Rising;
    std::optional<double> m_previous;
};
