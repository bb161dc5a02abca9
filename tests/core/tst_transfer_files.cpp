/*
 * Checks the three functions that turn the bytes of a file into pieces or parameters: splitting
 * after line feeds, taking out the block between braces, and the strict list reading that refuses
 * a faulty text. Each check is a pair of slots: Qt calls the one ending in _data first to build a
 * table, then runs its partner once for each row, fetching the columns by name. Everything works
 * on byte arrays in memory, so no file, window or event loop is involved.
 */
#include "core/FilePieces.h"
#include "core/ParameterFile.h"
#include "core/ParameterList.h"

#include <QtTest>

class TestTransferFiles : public QObject {
    Q_OBJECT

private slots:
    void splitsAfterEachLineFeed_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("pieces");
        // The LF ends its piece and the CR before it stays, so the pieces joined together give the
        // file back. What follows the last LF, here "ccc", is a piece of its own.
        QTest::newRow("three lines, no final LF") << QByteArray("a\r\nbb\r\nccc")
                                                  << QList<QByteArray>{"a\r\n", "bb\r\n", "ccc"};
        QTest::newRow("final LF") << QByteArray("a\nb\n") << QList<QByteArray>{"a\n", "b\n"};
        QTest::newRow("empty lines") << QByteArray("\n\n") << QList<QByteArray>{"\n", "\n"};
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
        QTest::newRow("a long line stays whole") << QByteArray(3000, 'x') + "\n"
                                                 << QList<QByteArray>{QByteArray(3000, 'x') + "\n"};
    }
    void splitsAfterEachLineFeed()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, pieces);
        QCOMPARE(SplitAfterLineFeeds(file), pieces);
    }

    void readsTheParameterBlock_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("text around, PN52 dropped")
            << QByteArray("saved from the terminal\r\n{\r\nPN1=100\r\nPN52=7\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\nmore\r\n")
            << QByteArray("{\r\nPN1=100\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\n");
        QTest::newRow("LF file gives the same block")
            << QByteArray("x\n{\nPN1=100\nPN52=7\nPN66=3\nPN76=9\nPN10=1500\n}\n")
            << QByteArray("{\r\nPN1=100\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\n");
        // Of these six lines only PN51 survives. With the first row, which keeps 66 and 76, this
        // pins both neighbours of each: 65, 67, 75 and 77 are dropped.
        QTest::newRow("limits") << QByteArray("{\nPN0=1\nPN51=1\nPN65=1\nPN67=1\nPN75=1\nPN77=1\n}")
                                << QByteArray("{\r\nPN51=1\r\n}\r\n");
        QTest::newRow("leading blank reads no number") << QByteArray("{\n PN10=5\n}\n") << QByteArray("{\r\n}\r\n");
        QTest::newRow("no braces") << QByteArray("PN10=5\n") << QByteArray();
        QTest::newRow("no closing line") << QByteArray("{\nPN10=5\n") << QByteArray("{\r\nPN10=5\r\n");
        // A closing line ends the reading even when no block has begun, so the result is that line
        // alone and PN10 is not reached.
        QTest::newRow("closing line first") << QByteArray("}\n{\nPN10=5\n}\n") << QByteArray("}\r\n");
        QTest::newRow("stops at the first closing line") << QByteArray("{\nPN1=1\n}\n{\nPN2=2\n}\n")
                                                          << QByteArray("{\r\nPN1=1\r\n}\r\n");
        QTest::newRow("eight-bit bytes kept") << QByteArray("{\nPN2=\xB0\xB1\n}") << QByteArray("{\r\nPN2=\xB0\xB1\r\n}\r\n");
    }
    void readsTheParameterBlock()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, block);
        QCOMPARE(ParameterBlockFromFile(file), block);
    }

    // A text that holds no sound list is refused whole: none of the lines
    // before its fault is handed on as though the list were read.
    void refusesAParameterListWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("bad line after good ones") << QByteArray("{\r\nPN1=100\r\nPN2=5\r\nPN3 = 7\r\n}\r\n") << 4;
        QTest::newRow("repeated parameter") << QByteArray("{\nPN1=100\nPN2=5\nPN1=7\n}\n") << 4;
        // 0 means that the fault belongs to no single line.
        QTest::newRow("no closing line") << QByteArray("{\nPN1=100\nPN2=5\n") << 0;
    }
    void refusesAParameterListWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        const ParameterListReading reading = ReadParameterList(text);
        QVERIFY(!reading.ok);
        QVERIFY(!reading.problem.isEmpty());
        QCOMPARE(reading.line, line);
        QVERIFY(reading.parameters.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestTransferFiles)
#include "tst_transfer_files.moc"
