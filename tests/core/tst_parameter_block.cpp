/*
 * Checks reading and rewriting single parameters in a drive's text block of PNn=value lines
 * between braces, and finding such a block in bytes that arrive in pieces. Reads and writes count
 * characters differently: a read counts places from the left starting at 1, a write counts
 * positions from the right starting at 0. A write returns both the command to send and the changed
 * block, and the test passes that block to the next write. These are functions on text held in
 * memory, so no drive or file is involved.
 */
#include "core/ParameterBlock.h"
#include "core/ReplyBlock.h"

#include <QtTest>

class TestParameterBlock : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("place");  // 0: the whole value
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("base");
        QTest::addColumn<QVariant>("value");  // int, QString, or invalid for "not there"

        // The keys PN1, PN10 and PN13 share their beginning, so a search that ignores the equals
        // sign would hit the wrong line.
        const QString block = QStringLiteral("{\r\nPN1=01B00\r\nPN3=01234\r\nPN10=1500\r\nPN13=-5\r\nPN47=0031A\r\nPN82=0A000\r\n}");
        QTest::newRow("whole") << block << 10 << 0 << 0 << 10 << QVariant(1500);
        QTest::newRow("negative") << block << 13 << 0 << 0 << 10 << QVariant(-5);
        // The whole value 01B00 read as a decimal number stops at the B and gives 1. Taking PN10
        // by mistake would give 1500.
        QTest::newRow("PN1 is not PN10") << block << 1 << 0 << 0 << 10 << QVariant(1);
        QTest::newRow("missing") << block << 11 << 0 << 0 << 10 << QVariant();
        // Place 3 of 01234 is the character 2, since the first character is place 1.
        QTest::newRow("character 3 of 01234") << block << 3 << 3 << 1 << 0 << QVariant(QStringLiteral("2"));
        QTest::newRow("character 5 of 01234") << block << 3 << 5 << 1 << 0 << QVariant(QStringLiteral("4"));
        // A pair starts at its place and runs to the right: places 4 and 5 of 0031A are 1A.
        QTest::newRow("pair 4-5 of 0031A") << block << 47 << 4 << 2 << 0 << QVariant(QStringLiteral("1A"));
        // The key is there but the value 00 ends before place 4, so the answer is an empty text.
        // That is not the same as the invalid value, which stands for a missing key.
        QTest::newRow("beyond the block") << QStringLiteral("{\r\nPN7=00") << 7 << 4 << 1 << 0 << QVariant(QString());
        // A read wants something in front of the key, normally the brace and line end. A write
        // does not, as a later row shows.
        QTest::newRow("key at the first character does not count") << QStringLiteral("PN10=5") << 10 << 0 << 0 << 10
                                                                    << QVariant();
    }
    void readsValues()
    {
        QFETCH(QString, block);
        QFETCH(int, n);
        QFETCH(int, place);
        QFETCH(int, count);
        QFETCH(QVariant, value);
        // Place 0 asks for the number and other places for characters. In both cases presence is
        // compared first, so the value is looked at only when there is one.
        if (place == 0) {
            const std::optional<int> number = ParameterNumber(block, n);
            QCOMPARE(number.has_value(), value.isValid());
            if (number)
                QCOMPARE(*number, value.toInt());
        } else {
            const std::optional<QString> characters = ParameterCharacters(block, n, place, count);
            QCOMPARE(characters.has_value(), value.isValid());
            if (characters)
                QCOMPARE(*characters, value.toString());
        }
    }

    void rewritesParameters_data()
    {
        QTest::addColumn<QString>("block");
        // Position 0 is the last character of the value and higher ones lie further left; -1
        // replaces the whole value.
        QTest::addColumn<QList<QList<int>>>("writes");  // n, position, value
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("after");

        const QString pn7 = QStringLiteral("{\r\nPN7=00120\r\n}");
        // The second write builds on the first: 00120 becomes 00121 at position 0, then 00221 at
        // position 2. Starting again from the old block would lose READY.
        QTest::newRow("READY then POSOK") << pn7 << QList<QList<int>>{{7, 0, 1}, {7, 2, 2}}
                                          << QStringList{"PN7=00121\r\n", "PN7=00221\r\n"}
                                          << QStringLiteral("{\r\nPN7=00221\r\n}");
        // 26 is 1A in hexadecimal. 26 % 16 = 10 writes A at position 0, then 26 / 16 = 1 writes 1
        // at position 1, so 00301 turns into 0030A and then 0031A.
        QTest::newRow("a pair, low digit first") << QStringLiteral("{\r\nPN47=00301\r\n}")
                                                 << QList<QList<int>>{{47, 0, 26 % 16}, {47, 1, 26 / 16}}
                                                 << QStringList{"PN47=0030A\r\n", "PN47=0031A\r\n"}
                                                 << QStringLiteral("{\r\nPN47=0031A\r\n}");
        QTest::newRow("12 is C") << pn7 << QList<QList<int>>{{7, 0, 12}} << QStringList{"PN7=0012C\r\n"}
                                 << QStringLiteral("{\r\nPN7=0012C\r\n}");
        // A position holds one character. 31 is 1F in hexadecimal and only its first digit is
        // kept, so 00120 becomes 00110.
        QTest::newRow("31 is its first digit, 1") << pn7 << QList<QList<int>>{{7, 1, 31}} << QStringList{"PN7=00110\r\n"}
                                                  << QStringLiteral("{\r\nPN7=00110\r\n}");
        // A negative value for a single character writes F, here at position 3, so 00120 becomes
        // 0F120. Written whole, a negative number keeps its minus sign.
        QTest::newRow("negative is F") << pn7 << QList<QList<int>>{{7, 3, -1}} << QStringList{"PN7=0F120\r\n"}
                                       << QStringLiteral("{\r\nPN7=0F120\r\n}");
        // A whole value is written in plain decimal, without zeros in front.
        QTest::newRow("whole") << QStringLiteral("{\r\nPN11=500\r\n}") << QList<QList<int>>{{11, -1, 300}}
                               << QStringList{"PN11=300\r\n"} << QStringLiteral("{\r\nPN11=300\r\n}");
        QTest::newRow("whole negative") << QStringLiteral("{\r\nPN13=1\r\n}") << QList<QList<int>>{{13, -1, -5}}
                                        << QStringList{"PN13=-5\r\n"} << QStringLiteral("{\r\nPN13=-5\r\n}");
        QTest::newRow("whole, key missing: added before the brace")
            << QStringLiteral("{\r\nPN1=1\r\n}") << QList<QList<int>>{{11, -1, 300}} << QStringList{"PN11=300\r\n"}
            << QStringLiteral("{\r\nPN1=1\r\nPN11=300\r\n}");
        // A single character needs an old value to be put into. Without one there is no command
        // and the block stays the same, while a whole value would be added.
        QTest::newRow("character, key missing: nothing") << pn7 << QList<QList<int>>{{2, 0, 1}} << QStringList{""} << pn7;
        // The value 001 does have a last character, yet it is left alone and no command is made.
        QTest::newRow("character, value too short: nothing")
            << QStringLiteral("{\r\nPN7=001\r\n}") << QList<QList<int>>{{7, 0, 1}} << QStringList{""}
            << QStringLiteral("{\r\nPN7=001\r\n}");
        // Both writes go to the first PN7 line, giving 00121 and then 5; the second line keeps
        // 00120.
        QTest::newRow("a repeated line: only the first is rewritten")
            << QStringLiteral("{\r\nPN7=00120\r\nPN7=00120\r\n}") << QList<QList<int>>{{7, 0, 1}, {7, -1, 5}}
            << QStringList{"PN7=00121\r\n", "PN7=5\r\n"} << QStringLiteral("{\r\nPN7=5\r\nPN7=00120\r\n}");
        // There is no brace to add the line in front of, so even a whole value makes no command.
        QTest::newRow("empty block: nothing") << QString() << QList<QList<int>>{{11, -1, 3}} << QStringList{""} << QString();
        QTest::newRow("key at the very start counts for a write")
            << QStringLiteral("PN11=5\r\n}") << QList<QList<int>>{{11, -1, 6}} << QStringList{"PN11=6\r\n"}
            << QStringLiteral("PN11=6\r\n}");
        // The command is still made here, although the block cannot be changed. The two results do
        // not always go together.
        QTest::newRow("no line end after the key: block unchanged")
            << QStringLiteral("{PN11=5}") << QList<QList<int>>{{11, -1, 6}} << QStringList{"PN11=6\r\n"}
            << QStringLiteral("{PN11=5}");
    }
    void rewritesParameters()
    {
        QFETCH(QString, block);
        QFETCH(QList<QList<int>>, writes);
        QFETCH(QStringList, commands);
        QFETCH(QString, after);
        QStringList sent;
        for (const QList<int>& write : writes) {
            const ParameterWrite result = RewriteParameter(block, write[0], write[1], write[2]);
            sent << result.command;
            // The changed block replaces the old one, so writes of a row add up as they would on
            // the drive.
            block = result.block;
        }
        QCOMPARE(sent, commands);
        QCOMPARE(block, after);
    }

    // The page's capture reads the answer a piece at a time, by position:
    // a block is whole only among bytes it has seen one after another.
    void scansForTheAnswerByPosition_data()
    {
        QTest::addColumn<QStringList>("pieces");  // "<position>:<bytes>", from position 100 on
        QTest::addColumn<qint64>("from");  // -1: no block
        QTest::addColumn<qint64>("length");
        QTest::newRow("in one piece") << QStringList{"100:{PN1=5}"} << qint64(100) << qint64(7);
        // The first piece covers positions 100 to 104 and the next starts at 105, so no byte is
        // missing. The brace is the third byte, which puts the start at 102.
        QTest::newRow("in two pieces") << QStringList{"100:xx{PN", "105:1=5}"} << qint64(102) << qint64(7);
        QTest::newRow("begun, not ended") << QStringList{"100:{PN1=5"} << qint64(-1) << qint64(0);
        // A new opening brace gives up the whole block before it, as a newer answer is on its way.
        QTest::newRow("a new one begun after a whole one") << QStringList{"100:{a}{b"} << qint64(-1) << qint64(0);
        // The first piece ends at 102 and the next starts at 110. The beginning is dropped at the
        // gap, so the closing brace has nothing to close.
        QTest::newRow("bytes between went by unseen") << QStringList{"100:{PN", "110:1=5}"} << qint64(-1) << qint64(0);
        QTest::newRow("a whole one after bytes unseen") << QStringList{"100:{PN", "110:{PN1=5}"} << qint64(110)
                                                        << qint64(7);
    }
    void scansForTheAnswerByPosition()
    {
        QFETCH(QStringList, pieces);
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        ReplyBlockScan scan(100);
        for (const QString& piece : pieces) {
            // Only the first colon separates the position from the bytes. toLatin1 gives one byte
            // for each character, so the lengths agree with the positions.
            const qsizetype colon = piece.indexOf(u':');
            const QByteArray bytes = piece.mid(colon + 1).toLatin1();
            scan.Take(piece.left(colon).toLongLong(), bytes);
        }
        const std::optional<ReplyBlockSpan> span = scan.Span();
        // A missing span is compared as -1. Its length is then not checked, so the 0 in those rows
        // is only a filler.
        QCOMPARE(span ? qint64(span->from) : -1, from);
        if (span)
            QCOMPARE(qint64(span->length), length);
    }
};

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestParameterBlock)
#include "tst_parameter_block.moc"
