/*
 * Keeps the rows of a plot in a ring and, beside each series, the extents of blocks of rows.
 * Append stores a row's time and lets Put fold each value into its block at every level; Range
 * then answers from whole blocks where they fit and from single rows elsewhere. Positions only
 * grow until Clear and become slots modulo the capacity, so searches work on positions and need
 * not care where the ring wraps.
 */
#include "core/SampleRecord.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kBlockGrowth = 16;
constexpr qint64 kLargestBlock = 65536;

}  // namespace

void SampleRecord::Extent::Take(double value)
{
    if (std::isnan(value))
        return;
    least = std::min(least, value);
    greatest = std::max(greatest, value);
}

// An empty extent holds +infinity and -infinity, so taking it in changes nothing.
void SampleRecord::Extent::Take(const Extent& other)
{
    least = std::min(least, other.least);
    greatest = std::max(greatest, other.greatest);
}

SampleRecord::SampleRecord(qint64 capacity) : m_capacity(std::max<qint64>(capacity, kBlockGrowth)) {}

int SampleRecord::Series(const QString& name)
{
    const qsizetype known = m_names.indexOf(name);
    if (known >= 0)
        return int(known);
    if (m_names.size() >= kMostSeries)
        return -1;
    m_names << name;
    Column column;
    // A series that joins late has NaN for the rows already held, so its slots match those of the
    // times.
    column.values.assign(m_times.size(), std::nan(""));
    // Blocks that fit the ring a whole number of times, so that a block's
    // slot is freed only by the block that takes its place.
    for (qint64 size = kBlockGrowth; size <= std::min(m_capacity, kLargestBlock) && m_capacity % size == 0;
         size *= kBlockGrowth)
        column.levels.push_back({size, std::vector<Extent>(std::size_t(m_capacity / size))});
    // With a capacity of 1000 no block size fits (1000 % 16 is 8): the series has no levels and
    // Range goes row by row.
    m_series.push_back(std::move(column));
    return int(m_names.size() - 1);
}

void SampleRecord::Append(qint64 msecs, std::span<const std::pair<int, double>> values)
{
    if (m_end == 0)
        m_origin = msecs;
    double seconds = double(msecs - m_origin) / 1000.0;
    // Rows at 1000, 3000 and 2000 ms get the times 0, 2 and 2 s. FirstAtOrAfter halves its range
    // on the strength of this order.
    if (m_end > 0)
        seconds = std::max(seconds, Time(m_end - 1));
    const qint64 position = m_end++;
    const bool growing = position < m_capacity;
    if (growing)
        m_times.push_back(seconds);
    else
        m_times[Slot(position)] = seconds;
    for (Column& column : m_series) {
        if (growing)
            column.values.push_back(std::nan(""));
        // Every series gets NaN first, which wipes the value the slot held a full ring ago and
        // restarts a block that begins here, also for series the row has no value for.
        Put(column, position, std::nan(""));
    }
    for (const auto& [series, value] : values) {
        // Drops the -1 that Series returns when the record can take no more series.
        if (series >= 0 && series < int(m_series.size()))
            Put(m_series[std::size_t(series)], position, value);
    }
}

// A block's extent starts again with the first row of the block, which is
// also when the slot's earlier block has left the ring.
void SampleRecord::Put(Column& column, qint64 position, double value)
{
    column.values[Slot(position)] = value;
    for (Level& level : column.levels) {
        Extent& block = level.blocks[std::size_t((position / level.size) % qint64(level.blocks.size()))];
        if (position % level.size == 0 && std::isnan(value))
            block = {};
        else if (position % level.size == 0)
            block = {value, value};
        else
            block.Take(value);
    }
}

void SampleRecord::Clear()
{
    // The next row sets a new origin. Series indices handed out before are void and must be asked
    // for again.
    m_end = 0;
    m_origin = 0;
    m_names.clear();
    m_times.clear();
    m_series.clear();
}

qint64 SampleRecord::Msecs(qint64 position) const
{
    // Rounded, as the seconds times 1000 may fall just short of the whole millisecond.
    return m_origin + std::llround(Time(position) * 1000.0);
}

qint64 SampleRecord::FirstAtOrAfter(double seconds) const
{
    qint64 low = Begin();
    qint64 high = m_end;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (Time(middle) < seconds)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

SampleRecord::Extent SampleRecord::Range(int series, qint64 from, qint64 to) const
{
    Extent extent;
    from = std::max(from, Begin());
    to = std::min(to, m_end);
    const Column& column = m_series[std::size_t(series)];
    while (from < to) {
        const Level* fitting = nullptr;
        // Largest block first. Over [250, 520) it takes 6 rows up to 256, the block of 256, then 8
        // rows from 512, since 512 + 16 passes the end: 15 steps for 270 rows.
        for (auto level = column.levels.rbegin(); level != column.levels.rend(); ++level) {
            if (from % level->size == 0 && from + level->size <= to) {
                fitting = &*level;
                break;
            }
        }
        if (fitting) {
            extent.Take(fitting->blocks[std::size_t((from / fitting->size) % qint64(fitting->blocks.size()))]);
            from += fitting->size;
        } else {
            extent.Take(column.values[Slot(from)]);
            ++from;
        }
    }
    return extent;
}

qint64 SampleRecord::LastValueAt(int series, double seconds, qint64 reach) const
{
    // The next double above `seconds` makes this the first row later than it, so a row exactly at
    // `seconds` still counts.
    const qint64 after = FirstAtOrAfter(std::nextafter(seconds, HUGE_VAL));
    const qint64 oldest = std::max(Begin(), after - reach);
    for (qint64 position = after - 1; position >= oldest; --position) {
        if (!std::isnan(Value(series, position)))
            return position;
    }
    return -1;
}

qint64 SampleRecord::FirstValueFrom(int series, qint64 position, qint64 reach) const
{
    const qint64 last = std::min(m_end, std::max(position, Begin()) + reach);
    for (position = std::max(position, Begin()); position < last; ++position) {
        if (!std::isnan(Value(series, position)))
            return position;
    }
    return -1;
}
