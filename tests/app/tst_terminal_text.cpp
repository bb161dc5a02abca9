/*
 * Checks the text helpers of the terminal window as plain functions and objects, without a window
 * or a port: hex text and its key filter, byte and locale encoding, the Modbus CRC, line layout,
 * the view limit and the history of sent text. Most checks are tables, where a slot ending in
 * "_data" fills named columns and rows and its namesake runs once per row, fetching the values by
 * those names. The layout checks put ViewText and LineLayout together: the text is filled first,
 * the layout reads it, and after text is appended or dropped the layout has to be told before it
 * is asked for lines. Expected values are literal, so a changed rule shows up as a failing row.
 */
#include "core/Crc16Modbus.h"
#include "core/HexText.h"
#include "app/LineLayout.h"
#include "app/ViewLimit.h"
#include "app/ViewText.h"
#include "app/Locale8Bit.h"
#include "app/SentHistory.h"

#include <QRandomGenerator>
#include <QtTest>

// Holds no fields: the slots build what they need locally, so their order does not matter and a
// row cannot disturb the next. QFETCH finds a column by name and type, so renaming or retyping a
// column means changing both slots of the pair.
class TestTerminalText : public QObject {
    Q_OBJECT

private slots:
    void parsesHexText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lower case") << "01-03-0a" << QByteArray::fromHex("01030a");
        QTest::newRow("blank separator") << "01 03" << QByteArray::fromHex("0103");
        // A digit without its partner is dropped, not read as a low value: "01-0" gives the single
        // byte 01.
        QTest::newRow("incomplete last pair") << "01-0" << QByteArray::fromHex("01");
        QTest::newRow("trailing hyphen") << "01-03-" << QByteArray::fromHex("0103");
        // The parser moves three characters per byte and skips the third whatever it is. In "0103"
        // it reads "01", skips the second "0", and the "3" left over is an incomplete pair.
        QTest::newRow("no separators") << "0103" << QByteArray::fromHex("01");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("one character") << "1" << QByteArray();
        QTest::newRow("upper case") << "0A-FF" << QByteArray::fromHex("0aff");
        // Characters are not validated; letters have 0x37 subtracted. G is 0x47 - 0x37 = 16 and Z
        // is 0x5A - 0x37 = 35, so 16 * 16 + 35 = 291, of which the low byte 0x23 remains.
        QTest::newRow("not hex, same arithmetic") << "GZ" << QByteArray(1, char((16 * 16 + 35) & 0xFF));
        // A blank goes through the letter arithmetic too: 0x20 - 0x37 wraps to 0xE9 in eight bits,
        // and 16 * 0xE9 + 1 = 0xE91 leaves 0x91.
        QTest::newRow("blank is no digit") << " 1-" << QByteArray(1, char((16 * ((0x20 - 0x37) & 0xFF) + 1) & 0xFF));
        // The difference is cut to eight bits before it is multiplied: 0x4E2D - 0x37 = 0x4DF6
        // becomes 0xF6, and 0xF61 leaves 0x61.
        QTest::newRow("wide character") << QString::fromUtf8("中1") << QByteArray(1, char((16 * ((0x4E2D - 0x37) & 0xFF) + 1) & 0xFF));
    }
    void parsesHexText()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ParseHexText(text), bytes);
    }

    void convertsBetweenTextAndHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("AB") << "AB" << "41-42-";
        QTest::newRow("line break") << "U\r\n" << "55-0D-0A-";
        QTest::newRow("empty") << "" << "";
        // Characters from 0x80 up must not be sign-extended on the way: 0xB0 has to give "B0", and
        // come back as the same character.
        QTest::newRow("byte values") << QString::fromLatin1("\xB0\xFF") << "B0-FF-";
    }
    void convertsBetweenTextAndHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(HexTextFromText(text), hex);
        // The way back is checked with the same row, so a row here must survive the round trip.
        // That is why the wide character has its own test.
        QCOMPARE(TextFromHexText(hex), text);
    }

    void wideCharacterKeepsAllItsDigits()
    {
        // A code above 0xFF is written with four digits before the hyphen, which breaks the
        // two-digit rhythm that ParseHexText reads.
        QCOMPARE(HexTextFromText(QString::fromUtf8("中")), QStringLiteral("4E2D-"));
    }

    void hexKeyFilterKeepsTheRhythm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("two digits, a third refused") << "123" << "12";
        QTest::newRow("hyphen after two digits") << "12-3" << "12-3";
        QTest::newRow("hyphen refused at a digit place") << "-1-2" << "12";
        QTest::newRow("letters beyond F and blanks refused") << "aG fz" << "af";
        QTest::newRow("lower and upper case hex") << "aB-cD" << "aB-cD";
        QTest::newRow("Enter and control characters refused") << "01\r\x16" << "01";
    }
    void hexKeyFilterKeepsTheRhythm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QString text;
        // Plays the keys one by one, with the length so far as the caret position. Positions 0 and
        // 1 of a group of three take digits, position 2 a hyphen. A refused key leaves the length
        // alone, so the next key is judged at the same place: in "-1-2" both hyphens are refused
        // and "12" remains.
        for (QChar c : typed) {
            if (HexKeyAccepted(c, text.size()))
                text += c;
        }
        QCOMPARE(text, kept);
        // Backspace has to pass where a digit would be refused, or a finished pair could not be
        // corrected.
        QVERIFY(HexKeyAccepted(u'\b', 2));
        QVERIFY(HexKeyAccepted(u'.', 0));
    }

    void sendsTheLowEightBits()
    {
        // U+4E2D loses its high byte 0x4E and goes out as 0x2D, one byte per character; ASCII and
        // line breaks are unchanged.
        QCOMPARE(LowBytes(QString::fromUtf8("ULC\r\n中")), QByteArray("ULC\r\n\x2D"));
    }

    void crcOfTheStandardCheck()
    {
        const QByteArray digits("123456789");
        // 0x4B37 is the published check value of CRC-16/MODBUS for these nine digits.
        QCOMPARE(Crc16Modbus(reinterpret_cast<const std::uint8_t*>(digits.constData()), digits.size()), 0x4B37);
        // With no bytes the start value comes back unchanged, and the null pointer must not be
        // read.
        QCOMPARE(Crc16Modbus(nullptr, 0), 0xFFFF);
    }

    void addsAndRemovesTheCrcText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withCrc");
        QTest::addColumn<QString>("withoutCrc");
        // The CRC is appended low byte first, as Modbus sends it: the value 0x0A84 becomes
        // "84-0A".
        QTest::newRow("request") << "01-03-00-00-00-01" << "01-03-00-00-00-01-84-0A" << "01-03-00-00-00-01";
        // A hyphen at the end is reused as the separator, not doubled. Removing the CRC does not
        // bring it back, which is why the text without CRC has its own column.
        QTest::newRow("trailing hyphen") << "01-03-" << "01-03-40-21" << "01-03";
    }
    void addsAndRemovesTheCrcText()
    {
        QFETCH(QString, text);
        QFETCH(QString, withCrc);
        QFETCH(QString, withoutCrc);
        QCOMPARE(AddCrcText(text), withCrc);
        QCOMPARE(RemoveCrcText(withCrc), withoutCrc);
        QCOMPARE(RemoveCrcText(withCrc + u'-'), withoutCrc);
        // Text that consists of nothing but the two CRC bytes leaves an empty text, with no index
        // running below zero.
        QCOMPARE(RemoveCrcText(QStringLiteral("84-0A")), QString());
    }

    void encodesForTheLocale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII as it is") << "OK\r\n" << QByteArray("UTF-8") << QByteArray("OK\r\n");
        QTest::newRow("U+00B0 in UTF-8") << QString::fromLatin1("\xB0") << QByteArray("UTF-8") << QByteArray("\xC2\xB0");
        QTest::newRow("U+00B0 in Latin-1") << QString::fromLatin1("\xB0") << QByteArray("ISO-8859-1") << QByteArray("\xB0");
        // This is the name glibc reports for ASCII in the C locale. The character that has no code
        // there becomes one question mark, and the text after it still follows.
        QTest::newRow("missing in ASCII") << QString::fromUtf8("a中b") << QByteArray("ANSI_X3.4-1968") << QByteArray("a?b");
        QTest::newRow("Big5") << QString::fromUtf8("開啟") << QByteArray("BIG5") << QByteArray("\xB6\x7D\xB1\xD2");
        QTest::newRow("unknown encoding gives UTF-8") << QString::fromUtf8("開") << QByteArray("NO-SUCH-CODE") << QByteArray("\xE9\x96\x8B");
        QTest::newRow("empty") << "" << QByteArray("UTF-8") << QByteArray();
    }
    void encodesForTheLocale()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeText(text, encoding.constData()), bytes);
    }

    void laysOutLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "OK\r\nAB" << 10 << QStringList{"OK", "AB"};
        // A break at the very end opens one more, empty line, so the count is one above the number
        // of texts ended by breaks.
        QTest::newRow("break at the end") << "OK\r\n" << 10 << QStringList{"OK", ""};
        QTest::newRow("lone LF and lone CR") << "a\nb\rc" << 10 << QStringList{"a", "b", "c"};
        // The first CR ends "a" by itself; the second pairs with the LF as one break and ends an
        // empty line.
        QTest::newRow("CR CR LF") << "a\r\r\nb" << 10 << QStringList{"a", "", "b"};
        // The blank stays at the end of the line it closes: "hello " takes 6 of 8 columns, and
        // "world" would reach 11.
        QTest::newRow("wraps after blanks") << "hello world foo" << 8 << QStringList{"hello ", "world ", "foo"};
        // A hyphen is a place to break like a blank. The seventh column stays free, as a lone "0"
        // there would split the pair "03".
        QTest::newRow("hex groups stay whole") << "01-02-03-04-" << 7 << QStringList{"01-02-", "03-04-"};
        QTest::newRow("a word longer than the line") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
        // A line takes at least one character even when none fits; otherwise the layout would not
        // advance.
        QTest::newRow("narrower than a character") << "ab" << 0 << QStringList{"a", "b"};
        // More lines than a group holds: the lines of the earlier groups are found again.
        QTest::newRow("CR LF lines over several groups") << QString("line\r\n").repeated(70) << 10
                                                         << QStringList(70, "line") + QStringList{""};
        QString mixed;
        for (int i = 0; i < 100; ++i)
            mixed += QStringLiteral("x") + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\r\n" : "\n");
        QTest::newRow("lone CRs, CR LF and lone LFs over several groups") << mixed << 10
                                                                           << QStringList(100, "x") + QStringList{""};
        QTest::newRow("a word wrapped over several groups") << QString(100, u'x') << 3
                                                            << QStringList(33, "xxx") + QStringList{"x"};
    }
    void laysOutLines()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        ViewText kept;
        kept.SetText(text);
        // Every character counts as one column here, so the widths in the table are plain
        // character counts.
        const LineLayout layout(kept, width, [](char16_t) { return 1; });
        QStringList laidOut;
        for (qint64 line = 0; line < layout.LineCount(); ++line) {
            laidOut << kept.Text(layout.LineStart(line), layout.LineEnd(line));
            // LineOf has to undo LineStart, also for empty lines and for lines in later groups.
            QCOMPARE(layout.LineOf(layout.LineStart(line)), line);
        }
        QCOMPARE(laidOut, lines);
    }

    // However the stream is cut into refreshes, the lines are those of the
    // whole; dropped up to a group, the lines after it stay, also when laid
    // out again from there.
    void appendingInPiecesAndDroppingKeepTheLines()
    {
        // The fixed seed gives the same text and cuts on each run, so a failure can be repeated.
        QRandomGenerator random(42);
        const QByteArray alphabet("ab -\r\n0F");
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        // Two different widths make the wrapping depend on which characters a line holds, not just
        // on how many.
        const auto width = [](char16_t c) { return c == u' ' ? 1 : 3; };
        ViewText wholeText;
        wholeText.Append(text);
        LineLayout whole(wholeText, 40, width);
        ViewText piecesText;
        LineLayout pieces(piecesText, 40, width);
        for (qsizetype from = 0; from < text.size();) {
            // Pieces are 1 to 40 bytes long, so cuts fall inside words and also between a CR and
            // its LF, where the next piece decides whether the break was a pair.
            const qsizetype to = std::min<qsizetype>(text.size(), from + 1 + random.bounded(40));
            piecesText.Append(QByteArrayView(text).sliced(from, to - from));
            pieces.Update();
            from = to;
        }
        // Makes sure that the text really spans many groups; with fewer lines the checks below
        // would prove little.
        QVERIFY(whole.LineCount() > 10 * LineLayout::kGroup);
        QCOMPARE(pieces.LineCount(), whole.LineCount());
        QList<qint64> starts;
        for (qint64 line = 0; line < whole.LineCount(); ++line) {
            starts << whole.LineStart(line);
            QCOMPARE(pieces.LineStart(line), starts.last());
        }
        QCOMPARE(whole.LineOf(text.size()), whole.LineCount() - 1);

        const qint64 point = whole.DropPoint(text.size() / 3, text.size() / 3 + 1000);
        QVERIFY(point >= text.size() / 3);
        // A point that is not the start of a line gives -1 here, which then fails the group check.
        const qint64 first = starts.indexOf(point);
        QCOMPARE(first % LineLayout::kGroup, 0);
        // The text goes first and the layout follows with the same point. Positions keep counting
        // from the start of the stream, so the old starts from this line on are compared without
        // subtracting anything.
        wholeText.DropBefore(point);
        whole.DropBefore(point);
        const QList<qint64> kept = starts.mid(first);
        // The first pass checks the lines as the drop left them; the reset then lays them out
        // afresh, and the second pass expects the same starts.
        for (int again = 0; again < 2; ++again) {
            QCOMPARE(whole.LineCount(), kept.size());
            for (qint64 line = 0; line < whole.LineCount(); ++line)
                QCOMPARE(whole.LineStart(line), kept[line]);
            whole.Reset(40, width);
        }
    }

    // Text is dropped where a line of it begins, when one does close after
    // the place asked for; else where a shown line begins.
    void dropsWhereALineBegins_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("point");
        // Lines of 6 bytes in groups of 32 rows: groups begin at 0, 192, 384 and so on, and 192 is
        // the first one from 100 on.
        QTest::newRow("short lines") << QByteArray("abcd\r\n").repeated(200) << qint64(100) << qint64(32 * 6);
        // Lines of three rows: the groups from rows 32 and 64 begin within a
        // line, the one from row 96 begins line 32.
        QTest::newRow("the first group that begins a line") << (QByteArray(15, 'x') + "\r\n").repeated(100) << qint64(1)
                                                            << qint64(32 * 17);
        // Without any break no later row begins a line of the text, so a row start has to do: rows
        // of 5 put the second group at 160.
        QTest::newRow("one long word: a row") << QByteArray(3000, 'x') << qint64(100) << qint64(32 * 5);
        // 20 lines and the empty last one make 21 rows, less than one group, so no group begins
        // after position 50 and -1 is returned.
        QTest::newRow("nothing after the place") << QByteArray("abcd\r\n").repeated(20) << qint64(50) << qint64(-1);
    }
    void dropsWhereALineBegins()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, from);
        QFETCH(qint64, point);
        ViewText kept;
        kept.Append(text);
        const LineLayout layout(kept, 5, [](char16_t) { return 1; });
        QCOMPARE(layout.DropPoint(from, from + 1000), point);
    }

    void readsTheViewLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("megabytes");  // 0: refused
        QTest::newRow("32") << "32" << 32;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("largest") << "65536" << 65536;
        QTest::newRow("leading zeros") << "004" << 4;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too large") << "65537" << 0;
        // Larger than a 32-bit int: it has to be refused, not wrapped into a value that looks
        // acceptable.
        QTest::newRow("far too large") << "99999999999999" << 0;
        QTest::newRow("negative") << "-4" << 0;
        QTest::newRow("plus sign") << "+4" << 0;
        QTest::newRow("fraction") << "1.5" << 0;
        QTest::newRow("unit") << "32MB" << 0;
        QTest::newRow("blank around") << " 32" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void readsTheViewLimit()
    {
        QFETCH(QString, text);
        QFETCH(int, megabytes);
        QCOMPARE(ParseViewLimitMb(text).value_or(0), megabytes);
    }

    // Up and Down step through what was sent as a shell does, and come back
    // to what was being typed.
    void sentHistorySteps_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("keys");  // U up, D down
        QTest::addColumn<QStringList>("shown");  // after each key; "-" where the key changes nothing
        QTest::newRow("up twice, down twice") << QStringList{"A", "B"} << "UUDD" << QStringList{"B", "A", "B", "typed"};
        // The refused second step must not move the position, so a single Down is enough to come
        // back to the typed text.
        QTest::newRow("no older than the oldest") << QStringList{"A"} << "UUD" << QStringList{"A", "-", "typed"};
        QTest::newRow("down without stepping") << QStringList{"A"} << "D" << QStringList{"-"};
        QTest::newRow("nothing sent") << QStringList{} << "U" << QStringList{"-"};
        // The history becomes A, B: a text equal to the one before it and an empty text are not
        // added, so the third Up finds nothing older.
        QTest::newRow("repeats and empties kept once") << QStringList{"A", "A", "", "B", "B"} << "UUU"
                                                       << QStringList{"B", "A", "-"};
    }
    void sentHistorySteps()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, keys);
        QFETCH(QStringList, shown);
        SentHistory history;
        for (const QString& text : sent)
            history.Add(text);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // Older is given the text being typed, so that Newer can return it after the newest
            // entry. No value means that the box keeps what it shows.
            const std::optional<QString> text = keys[i] == u'U' ? history.Older(QStringLiteral("typed")) : history.Newer();
            QCOMPARE(text.value_or(QStringLiteral("-")), shown[i]);
        }
    }

    void sentHistoryKeepsTheNewestHundred()
    {
        SentHistory history;
        for (int i = 0; i < 150; ++i)
            history.Add(QString::number(i));
        std::optional<QString> oldest;
        // Steps back until no value is returned; the last one seen is the oldest. Of the entries 0
        // to 149 the newest hundred are 50 to 149.
        for (std::optional<QString> text = history.Older({}); text; text = history.Older({}))
            oldest = text;
        QCOMPARE(oldest, std::optional<QString>(QStringLiteral("50")));
    }
};

// Runs the slots without an application object, so a test added here cannot rely on an event loop
// or widgets.
QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminal_text.moc"
