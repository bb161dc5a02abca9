// The reading of the stream's lines: the forms drive programs print, and
// lines that come in pieces.
#include "core/ValueLine.h"
#include "core/ValueStreamReader.h"

#include <QTest>

using Values = QList<LineValue>;
Q_DECLARE_METATYPE(Values)

namespace {

LineValue V(const char* name, double value)
{
    return {QString::fromUtf8(name), value};
}

// A sample as "name:value,name:value".
QByteArray SampleText(const ValueStreamReader::Sample& sample)
{
    QByteArrayList values;
    for (const LineValue& value : sample.values)
        values << value.name.toUtf8() + ':' + QByteArray::number(value.value);
    return values.join(',');
}

// A line with the NULs it holds.
template <std::size_t N>
QByteArray Line(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

}  // namespace

class TestValueLines : public QObject {
    Q_OBJECT

private slots:
    void readsLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Values>("values");
        QTest::newRow("pairs with colons") << QByteArray("pos:1234,vel:56,cur:7") << Values{V("pos", 1234), V("vel", 56), V("cur", 7)};
        QTest::newRow("pairs with equals") << QByteArray("pos=1 vel=2") << Values{V("pos", 1), V("vel", 2)};
        QTest::newRow("plain numbers") << QByteArray("10,20,30") << Values{V("1", 10), V("2", 20), V("3", 30)};
        QTest::newRow("plain, blanks and tabs") << QByteArray("10 \t 20\t30") << Values{V("1", 10), V("2", 20), V("3", 30)};
        QTest::newRow("mixed separators") << QByteArray("a:1, b=2\tc:3  ,d=4") << Values{V("a", 1), V("b", 2), V("c", 3), V("d", 4)};
        QTest::newRow("blank after the marker") << QByteArray("pos: 12, vel = -3") << Values{V("pos", 12), V("vel", -3)};
        QTest::newRow("signs") << QByteArray("+5 -6 x:-7") << Values{V("1", 5), V("2", -6), V("x", -7)};
        QTest::newRow("decimals") << QByteArray("1.5 .25 3. -0.125") << Values{V("1", 1.5), V("2", 0.25), V("3", 3), V("4", -0.125)};
        QTest::newRow("exponents") << QByteArray("1e3 2.5E-2 -1e+2") << Values{V("1", 1000), V("2", 0.025), V("3", -100)};
        QTest::newRow("CR before the end") << QByteArray("a:1,b:2\r") << Values{V("a", 1), V("b", 2)};
        QTest::newRow("no number") << QByteArray("System standby") << Values{};
        QTest::newRow("empty") << QByteArray("") << Values{};
        QTest::newRow("words among numbers") << QByteArray("temp 36.5 ok") << Values{V("1", 36.5)};
        QTest::newRow("name repeats: last value, first place") << QByteArray("a:1,b:2,a:3") << Values{V("a", 3), V("b", 2)};
        QTest::newRow("pairs and plain numbers") << QByteArray("5 pos:1 6") << Values{V("1", 5), V("pos", 1), V("2", 6)};
        QTest::newRow("not numbers") << QByteArray("1.2.3 12mm 0x1F inf nan e5 - . 1e") << Values{};
        QTest::newRow("pair with no number") << QByteArray("pos:abc vel:2") << Values{V("vel", 2)};
        QTest::newRow("marker with no name") << QByteArray(":5 =6 7") << Values{V("1", 7)};
        QTest::newRow("beyond a double") << QByteArray("1e999 2") << Values{V("1", 2)};
        QTest::newRow("a long name is cut")
            << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789:1")
            << Values{V("abcdefghijklmnopqrstuvwxyz012345", 1)};
        QTest::newRow("UTF-8 name") << QByteArray("速度:12") << Values{V("速度", 12)};
        QTest::newRow("a long name is cut before a character that does not fit")
            << QByteArray("abcdefghijklmnopqrstuvwxyz01234\xF0\x9F\x98\x80:1")
            << Values{V("abcdefghijklmnopqrstuvwxyz01234", 1)};
        QTest::newRow("names with control characters")
            << Line("a:1,b\0c:2 \x1b[2J:3 f\xC2\x85g:4 h\x7F = 5 \x01:6 i:7") << Values{V("a", 1), V("i", 7)};
    }
    void readsLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(Values, values);
        QCOMPARE(ReadValueLine(line), values);
    }

    // However the stream is cut into reads, the same samples come out, each
    // at the time its LF came; CR LF and LF both end a line.
    void readsStreamInPieces_data()
    {
        QTest::addColumn<int>("pieceSize");
        for (int size : {1, 2, 3, 5, 7, 64})
            QTest::addRow("pieces of %d", size) << size;
    }
    void readsStreamInPieces()
    {
        QFETCH(int, pieceSize);
        const QByteArray stream = "pos:1234,vel:56\r\nOk\r\n-1.5e2 7\nx=3";
        ValueStreamReader reader;
        std::vector<ValueStreamReader::Sample> samples;
        for (qsizetype at = 0; at < stream.size(); at += pieceSize)
            reader.Take(QByteArrayView(stream).sliced(at, std::min<qsizetype>(pieceSize, stream.size() - at)), at, &samples);
        const std::vector<ValueStreamReader::Sample> expected{
            {16 / pieceSize * pieceSize, {V("pos", 1234), V("vel", 56)}},
            {29 / pieceSize * pieceSize, {V("1", -150), V("2", 7)}},
        };
        QCOMPARE(samples, expected);
        QCOMPARE(reader.Lines(), 3);  // "x=3" has no line end yet
    }

    // Arrivals as the received bytes give them: a line takes the time of the
    // run its LF came in.
    void stampsLinesWithArrivals()
    {
        ValueStreamReader reader;
        std::vector<ValueStreamReader::Sample> samples;
        reader.Take("a:1\na:2", {{0, 100}, {3, 200}, {5, 300}}, 50, &samples);
        reader.Take("5\n", {{0, 400}}, 0, &samples);
        const std::vector<ValueStreamReader::Sample> expected{{200, {V("a", 1)}}, {400, {V("a", 25)}}};
        QCOMPARE(samples, expected);
    }

    // The answers to the program's requests for the parameter block ("@"
    // where one is asked for) give no samples, the lines around them do; a
    // block that does not close, or more blocks asked for than come, hide no
    // more than their limits.
    void skipsTheBlocksAsked_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArrayList>("samples");
        const QByteArray block = "{\r\nPN1=5\r\nPN2=6\r\n}\r\n";
        QTest::newRow("asked") << "a:1\n@" + block + "a:2\n" << QByteArrayList{"a:1", "a:2"};
        QTest::newRow("not asked") << "a:1\n" + block << QByteArrayList{"a:1", "PN1:5", "PN2:6"};
        QTest::newRow("the stream before it comes") << "@a:1\n" + block + "a:2\n" << QByteArrayList{"a:1", "a:2"};
        QTest::newRow("braces among other words") << "@{ 7\n}\n" + block << QByteArrayList{"1:7"};
        QTest::newRow("two asked, three come") << "@@" + block + block + "{\nPN1=3\n}\n" << QByteArrayList{"PN1:3"};
        QTest::newRow("never closed")
            << "@{\n" + QByteArray("x:1\n").repeated(ValueStreamReader::kLongestBlock) + "x:2\n" << QByteArrayList{"x:2"};
        QTest::newRow("more asked than come")
            << QByteArray(ValueStreamReader::kMostBlocksAsked + 2, '@') +
                   block.repeated(ValueStreamReader::kMostBlocksAsked) + "{\nPN1=9\n}\n"
            << QByteArrayList{"PN1:9"};
    }
    void skipsTheBlocksAsked()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArrayList, samples);
        ValueStreamReader reader;
        std::vector<ValueStreamReader::Sample> taken;
        for (const QByteArray& piece : stream.split('@')) {
            reader.Take(piece, 0, &taken);
            reader.SkipBlock();
        }
        QByteArrayList texts;
        for (const ValueStreamReader::Sample& sample : taken)
            texts << SampleText(sample);
        QCOMPARE(texts, samples);
    }

    // A line longer than the limit is dropped up to its LF; the next is read.
    // After Reset the line begun is gone.
    void dropsLongLinesAndResets()
    {
        ValueStreamReader reader;
        std::vector<ValueStreamReader::Sample> samples;
        reader.Take(QByteArray(ValueStreamReader::kLongestLine, '1'), 1, &samples);
        reader.Take("2\n3\n", 2, &samples);
        reader.Take("pos:12", 3, &samples);
        reader.Reset();
        reader.Take("34\n", 4, &samples);
        const std::vector<ValueStreamReader::Sample> expected{{2, {V("1", 3)}}, {4, {V("1", 34)}}};
        QCOMPARE(samples, expected);
    }
};

QTEST_GUILESS_MAIN(TestValueLines)
#include "tst_value_lines.moc"
