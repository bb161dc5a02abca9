#include "serial/ReceivedBytes.h"

#include "TestMain.h"

#include <limits>
#include <thread>

namespace {

constexpr qsizetype kBlock = ReceivedBytes::kBlockSize;

// Bytes that differ from their neighbours, so that a copy from the wrong
// place shows.
QByteArray Pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

void Fill(ReceivedBytes& received, const QByteArray& bytes)
{
    received.Append(bytes);
}

}  // namespace

class TestReceivedBytes : public QObject {
    Q_OBJECT

private slots:
    void copiesFromAnyPlace_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("from");
        QTest::newRow("empty") << qsizetype(0) << qsizetype(0);
        QTest::newRow("a few bytes, all") << qsizetype(5) << qsizetype(0);
        QTest::newRow("a few bytes, the end") << qsizetype(5) << qsizetype(5);
        QTest::newRow("beyond the end") << qsizetype(5) << qsizetype(9);
        QTest::newRow("one whole block") << kBlock << qsizetype(0);
        QTest::newRow("two blocks and a bit, all") << 2 * kBlock + 3 << qsizetype(0);
        QTest::newRow("from just before a seam") << 2 * kBlock + 3 << kBlock - 2;
        QTest::newRow("from a seam") << 2 * kBlock + 3 << kBlock;
        QTest::newRow("the last block only") << 2 * kBlock + 3 << 2 * kBlock + 1;
    }
    void copiesFromAnyPlace()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, from);
        const QByteArray bytes = Pattern(size);
        ReceivedBytes received;
        Fill(received, bytes);
        QCOMPARE(received.Size(), size);
        QCOMPARE(received.CopyFrom(from), bytes.mid(from));
    }

    // The reader hands over what each read brought; a run that crosses the
    // seam between two blocks lands whole on both sides of it.
    void runsOfBytesCrossTheSeams_data()
    {
        QTest::addColumn<qsizetype>("runSize");
        QTest::newRow("runs of 4095") << qsizetype(4095);
        QTest::newRow("a run larger than a block") << kBlock + 17;
    }
    void runsOfBytesCrossTheSeams()
    {
        QFETCH(qsizetype, runSize);
        const QByteArray bytes = Pattern(3 * kBlock + 5);
        ReceivedBytes received;
        for (qsizetype at = 0; at < bytes.size(); at += runSize)
            received.Append(QByteArrayView(bytes).sliced(at, std::min(runSize, bytes.size() - at)));
        QCOMPARE(received.Size(), bytes.size());
        QCOMPARE(received.CopyFrom(kBlock - 3), bytes.mid(kBlock - 3));
        QCOMPARE(received.CopyFrom(), bytes);
    }

    // A prompt is found wherever it stands, across the seam between two
    // blocks too, and only where it stands.
    void findsAPromptAnywhere_data()
    {
        QTest::addColumn<qsizetype>("at");  // where "Ok\0!" is written over the bytes; -1: nowhere
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty buffer") << qsizetype(-1) << qsizetype(0) << false;
        QTest::newRow("at the start") << qsizetype(0) << qsizetype(100) << true;
        QTest::newRow("at the very end") << qsizetype(96) << qsizetype(100) << true;
        QTest::newRow("cut short at the end") << qsizetype(97) << qsizetype(100) << false;
        QTest::newRow("within the second block") << kBlock + 10 << kBlock + 100 << true;
        for (qsizetype before = 1; before <= 3; ++before)
            QTest::addRow("across the seam, %lld before it", qlonglong(before)) << kBlock - before << kBlock + 100 << true;
        QTest::newRow("just before the seam") << kBlock - 4 << kBlock + 100 << true;
        QTest::newRow("across the seam into a short block") << kBlock - 2 << kBlock + 2 << true;
        QTest::newRow("nowhere in two blocks") << qsizetype(-1) << 2 * kBlock + 5 << false;
    }
    void findsAPromptAnywhere()
    {
        QFETCH(qsizetype, at);
        QFETCH(qsizetype, size);
        QFETCH(bool, found);
        const QByteArray prompt("Ok\0!", 4);
        QByteArray bytes(size, 'O');  // "O" everywhere: only the whole prompt may match
        if (at >= 0)
            bytes.replace(at, std::min(prompt.size(), size - at), prompt.first(std::min(prompt.size(), size - at)));
        ReceivedBytes received;
        Fill(received, bytes);
        QCOMPARE(received.Contains(prompt), found);
        QCOMPARE(received.Contains(prompt.first(3)), found || (at >= 0 && at + 3 <= size));
    }

    // As in any search, an empty pattern stands everywhere: also in a buffer
    // that holds nothing yet, or nothing any more.
    void findsAnEmptyPatternEverywhere()
    {
        ReceivedBytes received;
        QVERIFY(received.Contains(""));
        Fill(received, "Ok");
        QVERIFY(received.Contains(""));
        received.Clear();
        QVERIFY(received.Contains(""));
    }

    void emptiedBufferHoldsNothing()
    {
        ReceivedBytes received;
        Fill(received, Pattern(kBlock + 1));
        received.Clear();
        QCOMPARE(received.Size(), 0);
        QVERIFY(received.CopyFrom().isEmpty());
        QVERIFY(!received.Contains("\x07"));
        Fill(received, "abc");
        QCOMPARE(received.CopyFrom(), QByteArray("abc"));
    }

    // Emptied, the buffer says where; the bytes after it go on from there,
    // so that what a reader keeps of positions stays true.
    void emptyingKeepsThePositions()
    {
        ReceivedBytes received;
        QCOMPARE(received.EmptiedAt(), 0);
        Fill(received, "abcdef");
        ReceivedBytes::Fresh fresh = received.FreshFrom(2);
        QCOMPARE(fresh.at, 2);
        QCOMPARE(fresh.bytes, QByteArray("cdef"));
        QCOMPARE(fresh.emptiedAt, 0);

        received.Clear();
        QCOMPARE(received.EmptiedAt(), 6);
        QCOMPARE(received.Begin(), 6);
        QCOMPARE(received.End(), 6);
        received.Append("Ok", 1000);
        received.Append("!", 2000);
        QCOMPARE(received.Find("Ok", 0), 6);
        QCOMPARE(received.Copy(5, 8), QByteArray("Ok"));
        // A reader that stood at 4 before the emptying gets what came after it.
        fresh = received.FreshFrom(4);
        QCOMPARE(fresh.at, 6);
        QCOMPARE(fresh.bytes, QByteArray("Ok!"));
        QCOMPARE(fresh.arrivals, (std::vector<ReceivedBytes::Arrival>{{0, 1000}, {2, 2000}}));
        QCOMPARE(fresh.emptiedAt, 6);
        fresh = received.FreshFrom(9);
        QCOMPARE(fresh.at, 9);
        QVERIFY(fresh.bytes.isEmpty() && fresh.arrivals.empty());
    }

    // A limit leaves the room it says, and the reader waiting for room is
    // woken when some is made where there was none, by a drop, an emptying
    // or a higher limit; no limit leaves room without end.
    void aLimitSaysTheRoomLeftAndWakesWhenThereIsSome()
    {
        ReceivedBytes received;
        int wakes = 0;
        received.SetRoomWaker([&] { ++wakes; });
        QCOMPARE(received.Room(), std::numeric_limits<qsizetype>::max());
        received.SetLimit(10);
        QCOMPARE(received.Room(), 10);
        received.Append("abcd");
        QCOMPARE(received.Room(), 6);
        received.Append("efghij");
        QCOMPARE(received.Room(), 0);
        received.DropBefore(2);
        QCOMPARE(received.Room(), 2);
        received.DropBefore(3);
        QCOMPARE(received.Room(), 3);
        QCOMPARE(wakes, 1);
        QCOMPARE(received.Copy(3, 6), QByteArray("def"));
        received.Append("klmno");
        QCOMPARE(received.Room(), 0);  // an append past the limit is kept whole
        QCOMPARE(received.Size(), 12);
        received.SetLimit(13);
        QCOMPARE(received.Room(), 1);
        received.Append("p");
        received.Clear();
        QCOMPARE(received.Room(), 13);
        received.Append(Pattern(13));
        received.SetLimit(0);
        QCOMPARE(received.Room(), std::numeric_limits<qsizetype>::max());
        QCOMPARE(wakes, 4);
    }

    // The reader thread appends while the window copies and searches.
    void appendsWhileTheWindowReads()
    {
        const QByteArray bytes = Pattern(kBlock + kBlock / 2);
        ReceivedBytes received;
        std::thread reader([&] { Fill(received, bytes); });
        qsizetype shown = 0;
        QByteArray copied;
        while (shown < bytes.size()) {
            const QByteArray fresh = received.CopyFrom(shown);
            copied += fresh;
            shown += fresh.size();
            received.Contains("never there");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the window looks now and then
        }
        reader.join();
        QCOMPARE(copied, bytes);
    }
};

KORVANT_TEST_MAIN(TestReceivedBytes)
#include "tst_received_bytes.moc"
