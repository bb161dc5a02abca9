/*
 * Checks a store that keeps bytes in blocks under positions that only grow, together with the time
 * each run arrived. Many cases go through Play, which turns a short text into appends, drops and
 * emptyings, and some through Parts, which gathers what a visit hands out so that it can be held
 * against the same bytes as Copy. The rules behind the cases: ranges are half open, a request is
 * cut down to the bytes held, and neither a drop nor an emptying lets a position be used again.
 */
#include "serial/PositionedBytes.h"

#include <QtTest>

// Blocks of four bytes, so that every case meets seams.
namespace {

constexpr qsizetype kBlock = 4;
using Arrival = PositionedBytes::Arrival;
using Arrivals = std::vector<Arrival>;

// What a script of steps leaves, one step per letter of its text:
// "a<text>" appends, "d<n>" drops before n, "c" empties; steps are split by "|".
PositionedBytes Play(const QString& script, qint64 start = 0)
{
    PositionedBytes bytes(kBlock, start);
    // The clock moves on by 1 ms with each append, so no two runs of a script share an arrival.
    qint64 msecs = 1000;
    // Empty steps are skipped, so an empty script leaves the store as built; a step with an
    // unknown letter does nothing. In "aabc" the first letter is the step and "abc" is what it
    // appends.
    for (const QString& step : script.split(u'|', Qt::SkipEmptyParts)) {
        if (step.startsWith(u'a'))
            bytes.Append(step.mid(1).toLatin1(), ++msecs);
        else if (step.startsWith(u'd'))
            bytes.DropBefore(step.mid(1).toLongLong());
        else if (step == u"c")
            bytes.Clear();
    }
    return bytes;
}

// A "!" marks a part that is empty or does not begin where the last one ended, so a gap or an
// overlap makes the joined text differ from the expected bytes, none of which hold a "!".
QByteArray Parts(const PositionedBytes& bytes, qint64 from, qint64 to)
{
    QByteArray joined;
    qint64 next = std::max(from, bytes.Begin());
    bytes.ForEachPart(from, to, [&](qint64 at, QByteArrayView part) {
        if (at != next || part.isEmpty())
            joined += '!';
        joined += part.toByteArray();
        next = at + part.size();
        return true;
    });
    return joined;
}

}  // namespace

// Lets a test table carry a column of arrivals. The macro has to stand at global scope, so it
// comes after the unnamed namespace.
Q_DECLARE_METATYPE(Arrivals)

class TestPositionedBytes : public QObject {
    Q_OBJECT

private slots:
    // Whatever was appended, dropped or emptied, the bytes held are the
    // newest ones at their positions, and positions never go back.
    void holdsTheBytesAtTheirPositions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<qint64>("begin");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QByteArray>("held");
        QTest::newRow("nothing") << "" << qint64(0) << qint64(0) << QByteArray();
        QTest::newRow("within a block") << "aabc" << qint64(0) << qint64(3) << QByteArray("abc");
        QTest::newRow("a run across two seams") << "a0123456789" << qint64(0) << qint64(10) << QByteArray("0123456789");
        // The first two runs each fill a block to its last byte, so the third has to begin a new
        // block: 4 + 4 + 1 bytes put the end at 9.
        QTest::newRow("runs that end on a seam") << "a0123|a4567|a8" << qint64(0) << qint64(9)
                                                 << QByteArray("012345678");
        QTest::newRow("dropped within a block") << "a0123456789|d2" << qint64(2) << qint64(10)
                                                << QByteArray("23456789");
        // Blocks 0-3 and 4-7 go whole, and byte 8 goes from the third, which leaves position 9
        // alone.
        QTest::newRow("dropped whole blocks") << "a0123456789|d9" << qint64(9) << qint64(10) << QByteArray("9");
        QTest::newRow("dropped to a seam, then more") << "a01234567|d8|aXY" << qint64(8) << qint64(10)
                                                      << QByteArray("XY");
        QTest::newRow("a drop never goes back") << "a0123456789|d6|d3" << qint64(6) << qint64(10) << QByteArray("6789");
        QTest::newRow("nor past the end") << "a012|d9" << qint64(3) << qint64(3) << QByteArray();
        QTest::newRow("emptied: positions go on") << "a012345|c" << qint64(6) << qint64(6) << QByteArray();
        QTest::newRow("emptied, then more") << "a012345|c|aXYZ" << qint64(6) << qint64(9) << QByteArray("XYZ");
        // Two bytes, emptied at 2; three more, emptied at 5; emptying an empty store moves
        // nothing, so Q stands at 5.
        QTest::newRow("emptied twice") << "a01|c|aXYZ|c|c|aQ" << qint64(5) << qint64(6) << QByteArray("Q");
        QTest::newRow("dropped and emptied") << "a0123456|d5|c|a78" << qint64(7) << qint64(9) << QByteArray("78");
    }
    void holdsTheBytesAtTheirPositions()
    {
        QFETCH(QString, script);
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        QFETCH(QByteArray, held);
        const PositionedBytes bytes = Play(script);
        QCOMPARE(bytes.Begin(), begin);
        QCOMPARE(bytes.End(), end);
        QCOMPARE(bytes.Size(), held.size());
        QCOMPARE(bytes.Copy(0, end), held);
        QCOMPARE(Parts(bytes, 0, end), held);
        for (qint64 position = begin; position < end; ++position)
            QCOMPARE(char(bytes.At(position)), held[position - begin]);
    }

    void roundsItsBlocksUpToAPowerOfTwo()
    {
        // Asking for 0 still gives a block of one byte, and a size that is a power of two already
        // stays as it is.
        for (const auto& [asked, size] : {std::pair<qsizetype, qsizetype>{0, 1}, {1, 1}, {3, 4}, {4, 4}, {1000, 1024}})
            QCOMPARE(PositionedBytes(asked).BlockSize(), size);
    }

    void startsWhereItIsTold()
    {
        PositionedBytes bytes(kBlock, 1'000'000'007);
        bytes.Append("abcdef", 1);
        QCOMPARE(bytes.Begin(), 1'000'000'007);
        // The range begins two past the start, at c, and its end is left out: offsets 2, 3 and 4
        // are copied, across the seam.
        QCOMPARE(bytes.Copy(1'000'000'009, 1'000'000'012), QByteArray("cde"));
        QCOMPARE(bytes.Find("ef", 0), 1'000'000'011);
    }

    // A copy takes what is held of the range asked for, across seams.
    void copiesARange_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<QByteArray>("copy");
        // "0123456789" held from 2 on.
        QTest::newRow("all") << qint64(0) << qint64(99) << QByteArray("23456789");
        QTest::newRow("across a seam") << qint64(3) << qint64(6) << QByteArray("345");
        QTest::newRow("one block exactly") << qint64(4) << qint64(8) << QByteArray("4567");
        QTest::newRow("from before the first held") << qint64(-5) << qint64(4) << QByteArray("23");
        QTest::newRow("empty range") << qint64(5) << qint64(5) << QByteArray();
        QTest::newRow("reversed range") << qint64(6) << qint64(4) << QByteArray();
        QTest::newRow("past the end") << qint64(10) << qint64(12) << QByteArray();
        QTest::newRow("before what is held") << qint64(0) << qint64(2) << QByteArray();
    }
    void copiesARange()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(QByteArray, copy);
        const PositionedBytes bytes = Play("a0123456789|d2");
        QCOMPARE(bytes.Copy(from, to), copy);
        QCOMPARE(Parts(bytes, from, to), copy);
    }

    // One arrival per run, none for a run in the same millisecond as the one
    // before; a copy gets them at its own offsets, the one that holds its
    // first byte at 0.
    void keepsTheArrivalOfEachRun_data()
    {
        QTest::addColumn<QList<qint64>>("runTimes");  // runs of three bytes each
        QTest::addColumn<qint64>("from");
        QTest::addColumn<Arrivals>("copied");
        QTest::newRow("each run its time") << QList<qint64>{10, 20, 30} << qint64(0)
                                           << Arrivals{{0, 10}, {3, 20}, {6, 30}};
        QTest::newRow("runs in one millisecond are one") << QList<qint64>{10, 10, 30} << qint64(0)
                                                         << Arrivals{{0, 10}, {6, 30}};
        // Position 4 lies in the second run, 3 to 5, so its time 20 comes at offset 0; the third
        // run begins at 6, which is offset 6 - 4 = 2.
        QTest::newRow("a copy from within a run") << QList<qint64>{10, 20, 30} << qint64(4)
                                                  << Arrivals{{0, 20}, {2, 30}};
        QTest::newRow("a copy from the start of a run") << QList<qint64>{10, 20, 30} << qint64(6)
                                                        << Arrivals{{0, 30}};
        // A run adds an arrival when its time differs from the one before, not just when it is
        // later, so a clock set back still shows.
        QTest::newRow("a time that goes back is a time") << QList<qint64>{30, 10} << qint64(0)
                                                         << Arrivals{{0, 30}, {3, 10}};
    }
    void keepsTheArrivalOfEachRun()
    {
        QFETCH(QList<qint64>, runTimes);
        QFETCH(qint64, from);
        QFETCH(Arrivals, copied);
        PositionedBytes bytes(kBlock);
        for (qint64 msecs : runTimes)
            bytes.Append("xyz", msecs);
        Arrivals arrivals;
        bytes.Copy(from, bytes.End(), &arrivals);
        QCOMPARE(arrivals, copied);
        for (qint64 position = 0; position < bytes.End(); ++position)
            QCOMPARE(bytes.ArrivalAt(position), std::optional<qint64>(runTimes[position / 3]));
    }

    // Bytes handed over with arrivals among them (as the view takes a copy):
    // the bytes before the first take the time before them; arrivals that
    // stand outside the bytes or out of order are left out.
    void takesArrivalsAtOffsets_data()
    {
        QTest::addColumn<Arrivals>("given");
        QTest::addColumn<QList<qint64>>("times");  // of the bytes "ab" then "cdef"; -1 for none
        QTest::newRow("at their offsets") << Arrivals{{0, 20}, {2, 30}} << QList<qint64>{10, 10, 20, 20, 30, 30};
        QTest::newRow("none: the time before") << Arrivals{} << QList<qint64>{10, 10, 10, 10, 10, 10};
        // Offset 4 is one past the four bytes of "cdef" and falls away; c stands before offset 1
        // and keeps the 10 of "ab".
        QTest::newRow("past the bytes") << Arrivals{{1, 20}, {4, 30}} << QList<qint64>{10, 10, 10, 20, 20, 20};
        // Offset 1 after 2 goes back and is left out with its 30, while 3 is still taken: e gets
        // 20 and f gets 40.
        QTest::newRow("out of order") << Arrivals{{2, 20}, {1, 30}, {3, 40}} << QList<qint64>{10, 10, 10, 10, 20, 40};
        // Left out and not moved to 0, or "cdef" would read 20.
        QTest::newRow("at a negative offset") << Arrivals{{-1, 20}} << QList<qint64>{10, 10, 10, 10, 10, 10};
    }
    void takesArrivalsAtOffsets()
    {
        QFETCH(Arrivals, given);
        QFETCH(QList<qint64>, times);
        PositionedBytes bytes(kBlock);
        bytes.Append("ab", 10);
        bytes.Append("cdef", given);
        for (qint64 position = 0; position < bytes.End(); ++position)
            QCOMPARE(bytes.ArrivalAt(position).value_or(-1), times[position]);
    }

    // Dropped bytes take their arrivals with them, but for the one that holds
    // the first byte still held; emptied, the store knows no time.
    void dropsArrivalsWithTheirBytes()
    {
        PositionedBytes bytes(kBlock);
        bytes.Append("abc", 10);
        bytes.Append("def", 20);
        // Position 4 is inside the second run, so the arrival that began at 3 has to stay though
        // its own byte is gone; the copy shows it at offset 0.
        bytes.DropBefore(4);
        Arrivals arrivals;
        QCOMPARE(bytes.Copy(0, 99, &arrivals), QByteArray("ef"));
        QCOMPARE(arrivals, (Arrivals{{0, 20}}));
        // Drops all that is held, yet the last time lives on: g, appended without arrivals, takes
        // 20. An emptying differs: h, appended after it in the same way, has no time.
        bytes.DropBefore(6);
        bytes.Append(QByteArrayView("g"), Arrivals{});
        QCOMPARE(bytes.ArrivalAt(6), std::optional<qint64>(20));
        bytes.Clear();
        bytes.Append(QByteArrayView("h"), Arrivals{});
        QCOMPARE(bytes.ArrivalAt(7), std::nullopt);
        bytes.Append("i", 20);  // the time before the emptying is not the one before
        // The vector still holds {0, 20} from the first copy, so the comparison also shows that
        // Copy replaces what it is given. h at offset 0 has no time, and i stands at 8 - 7 = 1.
        bytes.Copy(7, 99, &arrivals);
        QCOMPARE(arrivals, (Arrivals{{1, 20}}));
    }

    // A pattern is found where it first begins at or after the place asked
    // for, also across one or more seams and for patterns longer than a
    // block, and only among the bytes held.
    void findsAPatternFromAPosition_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("found");
        QTest::newRow("within a block") << "aabcdefgh" << QByteArray("bc") << qint64(0) << qint64(1);
        QTest::newRow("across a seam, 1 + 1") << "aabcdefgh" << QByteArray("de") << qint64(0) << qint64(3);
        QTest::newRow("across a seam, 2 + 1") << "aabcdefgh" << QByteArray("cde") << qint64(0) << qint64(2);
        QTest::newRow("across a seam, 1 + 2") << "aabcdefgh" << QByteArray("def") << qint64(0) << qint64(3);
        QTest::newRow("across two seams") << "a0123456789AB" << QByteArray("3456789A") << qint64(0) << qint64(3);
        QTest::newRow("longer than two blocks") << "a0123456789AB" << QByteArray("123456789A") << qint64(0)
                                                << qint64(1);
        QTest::newRow("at the very end") << "aabcdefgh" << QByteArray("gh") << qint64(0) << qint64(6);
        QTest::newRow("cut short at the end") << "aabcdefgh" << QByteArray("ghi") << qint64(0) << qint64(-1);
        QTest::newRow("the first of two") << "axyQxyQ" << QByteArray("xyQ") << qint64(0) << qint64(0);
        QTest::newRow("the second, from past the first") << "axyQxyQ" << QByteArray("xyQ") << qint64(1) << qint64(3);
        QTest::newRow("not begun before the place") << "aabcdefgh" << QByteArray("cde") << qint64(3) << qint64(-1);
        QTest::newRow("within a block before one across") << "aXYbXY" << QByteArray("XY") << qint64(0) << qint64(0);
        QTest::newRow("across, from past the one within") << "aXYbXY" << QByteArray("XY") << qint64(1) << qint64(3);
        // The pattern stands at 3 over a seam and at 8 inside the third block; searching the
        // insides of the blocks before the seams would give 8.
        QTest::newRow("across a seam before one within") << "aabcdxyzwdxyz" << QByteArray("dxy") << qint64(0)
                                                         << qint64(3);
        // The pattern stood at 1 and 2, both dropped, while byte 3 of the same block is still
        // held; a search has to begin at the first held byte, not at the start of its block.
        QTest::newRow("in dropped bytes: not found") << "aabcdefgh|d3" << QByteArray("bc") << qint64(0) << qint64(-1);
        QTest::newRow("after a drop, from before it") << "aabcdefgh|d3" << QByteArray("de") << qint64(0) << qint64(3);
        // The first Ok stood at 0 and went with the emptying; the new bytes begin at 4, so the
        // second stands at 6.
        QTest::newRow("after an emptying") << "aOk12|c|a34Ok" << QByteArray("Ok") << qint64(0) << qint64(6);
        QTest::newRow("empty: at the place") << "aabcdefgh" << QByteArray() << qint64(5) << qint64(5);
        QTest::newRow("empty: at the first byte held") << "aabcdefgh|d3" << QByteArray() << qint64(0) << qint64(3);
        // An empty pattern needs a held byte at or after the place, and 3 is the end here.
        // ReceivedBytes::Contains answers otherwise: there an empty pattern is found in an empty
        // buffer too.
        QTest::newRow("empty: nothing held after the place") << "aabc" << QByteArray() << qint64(3) << qint64(-1);
        QTest::newRow("nothing held") << "" << QByteArray("a") << qint64(0) << qint64(-1);
    }
    void findsAPatternFromAPosition()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, pattern);
        QFETCH(qint64, from);
        QFETCH(qint64, found);
        QCOMPARE(Play(script).Find(pattern, from), found);
    }

    // A visit stops where the visitor says so.
    void stopsAVisitWhenAsked()
    {
        const PositionedBytes bytes = Play("a0123456789");
        QList<qint64> visited;
        // Parts would begin at 1, 4 and 8. The visitor asks to stop in its second call, so the
        // part at 4 is still seen and the one at 8 is not.
        bytes.ForEachPart(1, 10, [&](qint64 at, QByteArrayView) {
            visited << at;
            return visited.size() < 2;
        });
        QCOMPARE(visited, (QList<qint64>{1, 4}));
    }
};

QTEST_GUILESS_MAIN(TestPositionedBytes)
#include "tst_positioned_bytes.moc"
