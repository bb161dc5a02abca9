#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <span>
#include <utility>
#include <vector>

// The record of a plot: rows of a time and a value for each series (NaN
// where a row has none), the newest `capacity` rows kept in a ring, so its
// memory stops growing once it is full. Positions count every row appended
// since the record was cleared; the rows held run from Begin to End.
//
// Beside each series it keeps the least and greatest value of every block of
// 16, 256, 4096 and 65536 rows, so that the extent of any run of rows costs a
// few hundred steps however long the run: a frame drawn over the whole
// record costs no more than one drawn over a second of it.
class SampleRecord {
public:
    static constexpr int kMostSeries = 16;
    static constexpr qint64 kDefaultCapacity = qint64(1) << 20;

    struct Extent {
        double least = std::numeric_limits<double>::infinity();
        double greatest = -std::numeric_limits<double>::infinity();
        bool Empty() const { return least > greatest; }
        void Take(double value);
        void Take(const Extent& other);
        bool operator==(const Extent&) const = default;
    };

    // `capacity` rows, at least 16.
    explicit SampleRecord(qint64 capacity = kDefaultCapacity);

    qint64 Capacity() const { return m_capacity; }
    const QStringList& Names() const { return m_names; }
    // The series of that name, added when it is new; -1 when there are
    // kMostSeries already.
    int Series(const QString& name);

    // A row: when, in wall-clock milliseconds since the epoch, and values of
    // series by index. A row earlier than the one before it (the clock set
    // back) takes the time of the one before, so times never go back.
    void Append(qint64 msecs, std::span<const std::pair<int, double>> values);
    void Clear();

    qint64 Begin() const { return m_end - Size(); }
    qint64 End() const { return m_end; }
    qint64 Size() const { return std::min(m_end, m_capacity); }
    bool Empty() const { return m_end == 0; }

    // The time of the first row since the record was cleared; times are
    // seconds from there.
    qint64 OriginMsecs() const { return m_origin; }
    double Time(qint64 position) const { return m_times[Slot(position)]; }
    qint64 Msecs(qint64 position) const;
    double Value(int series, qint64 position) const { return m_series[std::size_t(series)].values[Slot(position)]; }

    // The first position held whose time is `seconds` or later; End when none.
    qint64 FirstAtOrAfter(double seconds) const;
    // The least and greatest value of the series over positions [from, to).
    Extent Range(int series, qint64 from, qint64 to) const;
    // The series' last value at or before `seconds`, looked for at most
    // `reach` rows back, with its position; -1 when none.
    qint64 LastValueAt(int series, double seconds, qint64 reach = 65536) const;
    // The series' first value at `position` or later, at most `reach` rows
    // on; -1 when none.
    qint64 FirstValueFrom(int series, qint64 position, qint64 reach = 65536) const;

private:
    struct Level {
        qint64 size;  // rows a block
        std::vector<Extent> blocks;
    };
    struct Column {
        std::vector<double> values;
        std::vector<Level> levels;
    };

    std::size_t Slot(qint64 position) const { return std::size_t(position % m_capacity); }
    void Put(Column& column, qint64 position, double value);

    qint64 m_capacity;
    qint64 m_end = 0;
    qint64 m_origin = 0;
    QStringList m_names;
    std::vector<double> m_times;
    std::vector<Column> m_series;
};
