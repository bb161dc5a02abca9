#include "core/Crc16Modbus.h"
#include "core/HexText.h"
#include "app/LineLayout.h"
#include "app/Locale8Bit.h"
#include "app/SentHistory.h"

#include <QRandomGenerator>
#include <QtTest>

class TestTerminalText : public QObject {
    Q_OBJECT

private slots:
    void parsesHexText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lower case") << "01-03-0a" << QByteArray::fromHex("01030a");
        QTest::newRow("blank separator") << "01 03" << QByteArray::fromHex("0103");
        QTest::newRow("incomplete last pair") << "01-0" << QByteArray::fromHex("01");
        QTest::newRow("trailing hyphen") << "01-03-" << QByteArray::fromHex("0103");
        QTest::newRow("no separators") << "0103" << QByteArray::fromHex("01");
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("one character") << "1" << QByteArray();
        QTest::newRow("upper case") << "0A-FF" << QByteArray::fromHex("0aff");
        QTest::newRow("not hex, same arithmetic") << "GZ" << QByteArray(1, char((16 * 16 + 35) & 0xFF));
        QTest::newRow("blank is no digit") << " 1-" << QByteArray(1, char((16 * ((0x20 - 0x37) & 0xFF) + 1) & 0xFF));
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
        QTest::newRow("byte values") << QString::fromLatin1("\xB0\xFF") << "B0-FF-";
    }
    void convertsBetweenTextAndHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(HexTextFromText(text), hex);
        QCOMPARE(TextFromHexText(hex), text);
    }

    void wideCharacterKeepsAllItsDigits()
    {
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
        for (QChar c : typed) {
            if (HexKeyAccepted(c, text.size()))
                text += c;
        }
        QCOMPARE(text, kept);
        QVERIFY(HexKeyAccepted(u'\b', 2));
        QVERIFY(HexKeyAccepted(u'.', 0));
    }

    void sendsTheLowEightBits()
    {
        QCOMPARE(LowBytes(QString::fromUtf8("ULC\r\n中")), QByteArray("ULC\r\n\x2D"));
    }

    void crcOfTheStandardCheck()
    {
        const QByteArray digits("123456789");
        QCOMPARE(Crc16Modbus(reinterpret_cast<const std::uint8_t*>(digits.constData()), digits.size()), 0x4B37);
        QCOMPARE(Crc16Modbus(nullptr, 0), 0xFFFF);
    }

    void addsAndRemovesTheCrcText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withCrc");
        QTest::addColumn<QString>("withoutCrc");
        QTest::newRow("request") << "01-03-00-00-00-01" << "01-03-00-00-00-01-84-0A" << "01-03-00-00-00-01";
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
        QTest::newRow("break at the end") << "OK\r\n" << 10 << QStringList{"OK", ""};
        QTest::newRow("lone LF and lone CR") << "a\nb\rc" << 10 << QStringList{"a", "b", "c"};
        QTest::newRow("CR CR LF") << "a\r\r\nb" << 10 << QStringList{"a", "", "b"};
        QTest::newRow("wraps after blanks") << "hello world foo" << 8 << QStringList{"hello ", "world ", "foo"};
        QTest::newRow("hex groups stay whole") << "01-02-03-04-" << 7 << QStringList{"01-02-", "03-04-"};
        QTest::newRow("a word longer than the line") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
        QTest::newRow("narrower than a character") << "ab" << 0 << QStringList{"a", "b"};
    }
    void laysOutLines()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        LineLayout layout(width, [](char16_t) { return 1.0; });
        layout.Append(text, 0);
        QStringList laidOut;
        for (qsizetype line = 0; line < layout.LineCount(); ++line)
            laidOut << text.mid(layout.LineStart(line), layout.LineEnd(text, line) - layout.LineStart(line));
        QCOMPARE(laidOut, lines);
    }

    // However the stream is cut into refreshes, the lines are those of the whole.
    void appendingInPiecesGivesTheSameLines()
    {
        QRandomGenerator random(42);
        const QString alphabet = QStringLiteral("ab -\r\n0F");
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += alphabet[random.bounded(int(alphabet.size()))];
        const auto width = [](char16_t c) { return c == u' ' ? 0.5 : 1.25; };
        LineLayout whole(13, width);
        whole.Append(text, 0);
        LineLayout pieces(13, width);
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype to = std::min<qsizetype>(text.size(), from + 1 + random.bounded(40));
            pieces.Append(QStringView(text).left(to), from);
            from = to;
        }
        QCOMPARE(pieces.LineCount(), whole.LineCount());
        for (qsizetype line = 0; line < whole.LineCount(); ++line)
            QCOMPARE(pieces.LineStart(line), whole.LineStart(line));
        QCOMPARE(whole.LineOf(text.size()), whole.LineCount() - 1);
        QCOMPARE(whole.LineOf(0), 0);
    }

    // Up and Down step through what was sent as a shell does, and come back
    // to what was being typed.
    void sentHistorySteps_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("keys");  // U up, D down
        QTest::addColumn<QStringList>("shown");  // after each key; "-" where the key changes nothing
        QTest::newRow("up twice, down twice") << QStringList{"A", "B"} << "UUDD" << QStringList{"B", "A", "B", "typed"};
        QTest::newRow("no older than the oldest") << QStringList{"A"} << "UUD" << QStringList{"A", "-", "typed"};
        QTest::newRow("down without stepping") << QStringList{"A"} << "D" << QStringList{"-"};
        QTest::newRow("nothing sent") << QStringList{} << "U" << QStringList{"-"};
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
        for (std::optional<QString> text = history.Older({}); text; text = history.Older({}))
            oldest = text;
        QCOMPARE(oldest, std::optional<QString>(QStringLiteral("50")));
    }
};

QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminal_text.moc"
