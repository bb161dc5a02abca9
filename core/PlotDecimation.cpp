/*
 * Reduces a long record to about as many points as a plot has pixel columns, and chooses the value
 * axis to show them on. The constructor finds once which samples fall in each column; Points then
 * uses those bounds for each series asked for, drawing either the samples themselves or each
 * column's least and greatest value, so that short spikes stay visible.
 */
#include "core/PlotDecimation.h"

#include <algorithm>
#include <cmath>

PlotColumns::PlotColumns(const SampleRecord& record, double from, double to, int columns)
    : m_record(record), m_from(from), m_to(to), m_columns(std::max(columns, 1))
{
    // Written as a negation so that a NaN limit is turned away too. The bounds stay empty, and
    // Points then gives no points.
    if (record.Empty() || !(to > from))
        return;
    m_bounds.reserve(std::size_t(m_columns) + 1);
    for (int column = 0; column < m_columns; ++column)
        m_bounds.push_back(record.FirstAtOrAfter(from + (to - from) * column / m_columns));
    // Column i runs from bound i up to, not including, bound i + 1. Stepping just past `to` keeps
    // a sample exactly at the right edge in the last column.
    m_bounds.push_back(record.FirstAtOrAfter(std::nextafter(to, HUGE_VAL)));
}

void PlotColumns::Points(int series, QVector<double>* keys, QVector<double>* values) const
{
    keys->clear();
    values->clear();
    if (m_bounds.empty())
        return;
    const auto put = [&](double key, double value) {
        keys->append(key);
        values->append(value);
    };
    const qint64 first = m_bounds.front();
    const qint64 end = m_bounds.back();
    // The nearest value on either side of the view is added, here and at the end, so the line runs
    // to the edges instead of starting at the first visible sample.
    if (const qint64 before = m_record.LastValueAt(series, std::nextafter(m_from, -HUGE_VAL)); before >= 0)
        put(m_record.Time(before), m_record.Value(series, before));
    // A column yields up to two points, so with 500 columns up to 1000 samples are drawn as they
    // are.
    if (end - first <= 2 * qint64(m_columns)) {
        for (qint64 position = first; position < end; ++position) {
            const double value = m_record.Value(series, position);
            if (!std::isnan(value))
                put(m_record.Time(position), value);
        }
    } else {
        const double width = (m_to - m_from) / m_columns;
        for (int column = 0; column < m_columns; ++column) {
            const qint64 from = m_bounds[std::size_t(column)];
            const qint64 to = m_bounds[std::size_t(column) + 1];
            if (from >= to)
                continue;
            const SampleRecord::Extent extent = m_record.Range(series, from, to);
            if (extent.Empty())
                continue;
            // Both points of a column share its middle as key, which draws them as one upright
            // stroke.
            const double key = m_from + width * (column + 0.5);
            if (extent.least == extent.greatest) {
                put(key, extent.least);
                continue;
            }
            // A column the series falls through is drawn from its top down.
            const double opening = m_record.Value(series, from);
            const double closing = m_record.Value(series, to - 1);
            const bool falling = !std::isnan(opening) && !std::isnan(closing) && opening > closing;
            put(key, falling ? extent.greatest : extent.least);
            put(key, falling ? extent.least : extent.greatest);
        }
    }
    if (const qint64 after = m_record.FirstValueFrom(series, end); after >= 0)
        put(m_record.Time(after), m_record.Value(series, after));
}

std::pair<double, double> PlotValueRange(double least, double greatest)
{
    least = std::clamp(least, -kLargestAxisValue, kLargestAxisValue);
    // `least` is limited first, so the bounds are in order; a `greatest` below it is raised to it
    // and treated as a flat line.
    greatest = std::clamp(greatest, least, kLargestAxisValue);
    // Values from 0 to 100 give -5 to 105; a flat line at 7 gives 6 to 8.
    const double margin = greatest > least ? (greatest - least) * 0.05 : 1;
    double lower = least - margin;
    double upper = greatest + margin;
    // Too narrow for the numbers it stands at (a flat line near the largest
    // values, a spread near the smallest): a twentieth of them either side.
    const double magnitude = std::max(std::abs(lower), std::abs(upper));
    if (upper - lower <= magnitude * 1e-12 || upper - lower < 1e-200) {
        // Halved before adding so the sum cannot overflow. A flat line at 1e15 comes here, as its
        // width of 2 is below 1000, and gets 5e13 on either side.
        const double middle = least / 2 + greatest / 2;
        const double half = std::max(1.0, std::abs(middle) * 0.05);
        lower = middle - half;
        upper = middle + half;
    }
    return {lower, upper};
}
