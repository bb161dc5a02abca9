#pragma once

#include "core/SampleRecord.h"

#include <QVector>

#include <utility>
#include <vector>

// What a frame draws of the record between two times on a plot `columns`
// pixels wide: where each pixel column begins in the record, found once for
// every series.
class PlotColumns {
public:
    PlotColumns(const SampleRecord& record, double from, double to, int columns);

    // The points of one series: every row when the range holds no more than
    // two rows a column, otherwise the least and the greatest value of each
    // column, in the order the series ran through them; and the nearest value
    // outside the range on each side, so the line runs to the plot's edges.
    // However long the range, the cost stays that of its columns.
    void Points(int series, QVector<double>* keys, QVector<double>* values) const;

private:
    const SampleRecord& m_record;
    double m_from;
    double m_to;
    int m_columns;
    // Position of the first row of each column, and after the last.
    std::vector<qint64> m_bounds;
};

// The range of the value axis that shows values from `least` to
// `greatest` with a twentieth of their spread to spare (one either side of
// a flat line), always one a plot takes: finite, within kLargestAxisValue
// (values beyond run off its edge), and wide enough for its labels to tell
// its ends apart.
inline constexpr double kLargestAxisValue = 1e249;
std::pair<double, double> PlotValueRange(double least, double greatest);
