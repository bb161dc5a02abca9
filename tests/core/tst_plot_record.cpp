// The plot's record and what is drawn and written from it: the ring, the
// extents of its blocks against a plain scan, the points of a frame, the
// trigger, the CSV.
#include "core/LevelTrigger.h"
#include "core/PlotDecimation.h"
#include "core/RecordCsv.h"
#include "core/SampleRecord.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {

// A record of `rows` rows a millisecond apart: series "a" with a value on
// every row, "b" on every third.
SampleRecord Filled(qint64 capacity, qint64 rows, quint32 seed = 1)
{
    SampleRecord record(capacity);
    const int a = record.Series(QStringLiteral("a"));
    const int b = record.Series(QStringLiteral("b"));
    QRandomGenerator random(seed);
    for (qint64 row = 0; row < rows; ++row) {
        std::vector<std::pair<int, double>> values{{a, double(random.bounded(-1000, 1000))}};
        if (row % 3 == 0)
            values.push_back({b, row * 0.5});
        record.Append(1000 + row, values);
    }
    return record;
}

SampleRecord::Extent Scanned(const SampleRecord& record, int series, qint64 from, qint64 to)
{
    SampleRecord::Extent extent;
    for (qint64 position = std::max(from, record.Begin()); position < std::min(to, record.End()); ++position)
        extent.Take(record.Value(series, position));
    return extent;
}

}  // namespace

class TestPlotRecord : public QObject {
    Q_OBJECT

private slots:
    // Before and after the ring wraps, over and over: the extent of any run
    // of rows is that of a plain scan of the same rows.
    void rangesMatchScan_data()
    {
        QTest::addColumn<qint64>("capacity");
        QTest::addColumn<qint64>("rows");
        QTest::newRow("not yet full") << qint64(65536) << qint64(40000);
        QTest::newRow("wrapped once") << qint64(65536) << qint64(100000);
        QTest::newRow("wrapped many times") << qint64(4096) << qint64(50001);
        QTest::newRow("capacity no power of 16") << qint64(1000) << qint64(2500);
    }
    void rangesMatchScan()
    {
        QFETCH(qint64, capacity);
        QFETCH(qint64, rows);
        const SampleRecord record = Filled(capacity, rows);
        QCOMPARE(record.End(), rows);
        QCOMPARE(record.Size(), std::min(capacity, rows));
        QRandomGenerator random(7);
        for (int trial = 0; trial < 300; ++trial) {
            const qint64 from = record.Begin() + qint64(random.bounded(quint64(record.Size())));
            const qint64 to = from + qint64(random.bounded(quint64(record.End() - from + 1)));
            for (int series : {0, 1})
                QCOMPARE(record.Range(series, from, to), Scanned(record, series, from, to));
        }
    }

    // The ring keeps the newest rows; times are seconds from the first row,
    // and a clock set back does not make them go back.
    void keepsNewestRows()
    {
        SampleRecord record(16);
        const int a = record.Series(QStringLiteral("a"));
        for (int row = 0; row < 40; ++row) {
            const std::pair<int, double> value{a, double(row)};
            record.Append(5000 + row * 10, {&value, 1});
        }
        QCOMPARE(record.Begin(), 24);
        QCOMPARE(record.Value(a, 24), 24.0);
        QCOMPARE(record.Value(a, 39), 39.0);
        QCOMPARE(record.Time(39), 0.39);
        QCOMPARE(record.Msecs(39), 5390);
        record.Append(100, {});
        QCOMPARE(record.Time(40), 0.39);
        QCOMPARE(record.FirstAtOrAfter(0.3), 30);
        QCOMPARE(record.FirstAtOrAfter(0.0), 25);  // the oldest held
        QCOMPARE(record.LastValueAt(a, 0.395), 39);
        QCOMPARE(record.LastValueAt(a, 0.1), -1);
    }

    // Past sixteen series a new name gets no series; a series that appears
    // late has no values before it did.
    void boundsSeries()
    {
        SampleRecord record(64);
        record.Append(0, {});
        for (int i = 0; i < SampleRecord::kMostSeries; ++i)
            QCOMPARE(record.Series(QString::number(i)), i);
        QCOMPARE(record.Series(QStringLiteral("one more")), -1);
        QCOMPARE(record.Series(QStringLiteral("3")), 3);
        QVERIFY(std::isnan(record.Value(15, 0)));
    }

    // A frame over a long range has two points a column, the least and the
    // greatest of the rows under it; over a short one, every row.
    void drawsColumnsOrRows()
    {
        const SampleRecord record = Filled(1 << 16, 60000);
        QVector<double> keys, values;
        PlotColumns wide(record, 0.0, 59.999, 100);
        wide.Points(0, &keys, &values);
        QVERIFY(keys.size() <= 2 * 100 + 2);
        QCOMPARE(keys.size(), values.size());
        const SampleRecord::Extent all = record.Range(0, 0, record.End());
        QCOMPARE(*std::min_element(values.begin(), values.end()), all.least);
        QCOMPARE(*std::max_element(values.begin(), values.end()), all.greatest);
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));

        PlotColumns narrow(record, 10.0, 10.05, 100);
        narrow.Points(1, &keys, &values);
        // Rows 10000 to 10050, every third with "b", and one beyond each edge.
        QCOMPARE(keys.size(), 17 + 2);
        QCOMPARE(keys[1], 10.002);
        QCOMPARE(values[1], 10002 * 0.5);
        QCOMPARE(keys.front(), 9.999);
        QCOMPARE(keys.back(), 10.053);
    }

    // The value axis: a twentieth of the spread to spare, one either side of
    // a flat line; beyond the largest values a plot takes, their edge; too
    // narrow to label, a twentieth of where it stands.
    void valueAxisRanges_data()
    {
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("greatest");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("a spread") << 0.0 << 10.0 << -0.5 << 10.5;
        QTest::newRow("flat") << 5.0 << 5.0 << 4.0 << 6.0;
        QTest::newRow("one huge") << 0.0 << 1e308 << -0.05 * kLargestAxisValue << 1.05 * kLargestAxisValue;
        QTest::newRow("both ends") << -1e308 << 1e308 << -1.1 * kLargestAxisValue << 1.1 * kLargestAxisValue;
        QTest::newRow("huge and flat") << 1e200 << 1e200 << 0.95e200 << 1.05e200;
        QTest::newRow("far apart from where it stands") << 1e15 << 1e15 + 1 << 0.95e15 << 1.05e15;
        QTest::newRow("tiny apart") << 1e-300 << 2e-300 << -1.0 << 1.0;
    }
    void valueAxisRanges()
    {
        QFETCH(double, least);
        QFETCH(double, greatest);
        QFETCH(double, lower);
        QFETCH(double, upper);
        const auto [from, to] = PlotValueRange(least, greatest);
        QCOMPARE(from, lower);
        QCOMPARE(to, upper);
    }

    void fires_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("edge");
        QTest::addColumn<int>("firesAt");  // index of the value that fires; -1: none
        const int rising = int(LevelTrigger::Edge::Rising);
        const int falling = int(LevelTrigger::Edge::Falling);
        QTest::newRow("step up") << QList<double>{0, 0, 100, 100} << rising << 2;
        QTest::newRow("reaches the level") << QList<double>{0, 50} << rising << 1;
        QTest::newRow("already above") << QList<double>{100, 100, 90} << rising << -1;
        QTest::newRow("step down, rising asked") << QList<double>{100, 0} << rising << -1;
        QTest::newRow("step down") << QList<double>{100, 60, 10} << falling << 2;
        QTest::newRow("single shot") << QList<double>{0, 100, 0, 100} << rising << 1;
        QTest::newRow("NaN between") << QList<double>{0, NAN, 100} << rising << 2;
    }
    void fires()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, edge);
        QFETCH(int, firesAt);
        LevelTrigger trigger;
        trigger.Arm(0, 50, LevelTrigger::Edge(edge));
        QList<int> fired;
        for (int i = 0; i < values.size(); ++i) {
            if (const std::optional<double> at = trigger.Take(i * 0.5, values[i])) {
                QCOMPARE(*at, i * 0.5);
                fired << i;
            }
        }
        QCOMPARE(fired, firesAt < 0 ? QList<int>{} : QList<int>{firesAt});
        QCOMPARE(trigger.Armed(), firesAt < 0);
    }

    // Every value comes back exactly; rows without a value leave it empty;
    // names from outside cannot become formulas or break the columns.
    void writesCsv()
    {
        SampleRecord record(16);
        const int a = record.Series(QStringLiteral("pos"));
        const int b = record.Series(QStringLiteral("=1+2,\"x\""));
        const std::pair<int, double> first[] = {{a, 0.1}, {b, -1234567.25}};
        const std::pair<int, double> second[] = {{a, 1e-300}};
        record.Append(1700000000123, first);
        record.Append(1700000000124, second);
        QCOMPARE(RecordCsv(record, 0, 2), QByteArray("time_ms,pos,\"'=1+2,\"\"x\"\"\"\r\n"
                                                     "1700000000123,0.1,-1234567.25\r\n"
                                                     "1700000000124,1e-300,\r\n"));
        QCOMPARE(RecordCsv(record, 1, 2).count("\r\n"), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlotRecord)
#include "tst_plot_record.moc"
