/*
 * Checks the handling of whole parameter lists: reading them from a text, writing them back,
 * comparing a file with the drive, choosing what a read-back compares, and saving backups. Values
 * stay text throughout, so leading zeros and letters survive. Comparison goes from the file's
 * side, so what only the drive has is no difference. The backup test points the data folder to a
 * temporary one through the environment before it asks for a path.
 */
#include "core/DriveParameters.h"
#include "core/PageSettings.h"
#include "core/ParameterBackup.h"
#include "core/ParameterList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// addColumn and QFETCH carry values by their meta type, which this declares for the list. The
// macro has to stand outside any class or namespace.
Q_DECLARE_METATYPE(QList<DriveParameter>)

class TestParameterList : public QObject {
    Q_OBJECT

private slots:
    void readsTheBlockOfAText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<DriveParameter>>("parameters");
        QTest::addColumn<QString>("problem");
        // PN10 stands before PN7 on purpose: the reading keeps the order of the text and does not
        // sort.
        const QList<DriveParameter> two{{10, "1500"}, {7, "00120"}};
        QTest::newRow("the drive's block") << QByteArray("{\r\nPN10=1500\r\nPN7=00120\r\n}\r\n") << two << "";
        QTest::newRow("LF line ends, no final one") << QByteArray("{\nPN10=1500\nPN7=00120\n}") << two << "";
        // Text before the opening brace and after the closing one is passed over, so a recorded
        // session can be read as it is.
        QTest::newRow("a capture around it") << QByteArray("ULC\r\nOK\r\n{\r\nPN10=1500\r\nPN7=00120\r\n}\r\nmore") << two << "";
        QTest::newRow("empty lines inside") << QByteArray("{\r\n\r\nPN10=1500\r\n  \r\nPN7=00120\r\n}\r\n") << two << "";
        // A block with no parameters is a valid reading, unlike a text with no block.
        QTest::newRow("an empty block") << QByteArray("{\r\n}\r\n") << QList<DriveParameter>() << "";
        QTest::newRow("no block") << QByteArray("PN10=1500\r\n") << QList<DriveParameter>() << "沒有參數區塊";
        QTest::newRow("no end") << QByteArray("{\r\nPN10=1500\r\n") << QList<DriveParameter>() << "沒有結束";
        // The length is given because the text holds a zero byte; without it the array would end
        // at PN10=1 and the row would test a missing end.
        QTest::newRow("binary") << QByteArray("{\r\nPN10=1\0\r\n}\r\n", 16) << QList<DriveParameter>() << "不是文字檔";
        QTest::newRow("a line of other text") << QByteArray("{\r\nPN10=1500\r\nhello\r\n}\r\n") << QList<DriveParameter>() << "第 3 行";
        QTest::newRow("a blank before PN") << QByteArray("{\r\n PN10=1500\r\n}\r\n") << QList<DriveParameter>() << "第 2 行";
        QTest::newRow("no value") << QByteArray("{\r\nPN10=\r\n}\r\n") << QList<DriveParameter>() << "第 2 行";
        // Parameter numbers start at 1.
        QTest::newRow("parameter 0") << QByteArray("{\r\nPN0=5\r\n}\r\n") << QList<DriveParameter>() << "第 2 行";
        QTest::newRow("a blank in the value") << QByteArray("{\r\nPN10=15 00\r\n}\r\n") << QList<DriveParameter>() << "第 2 行";
        QTest::newRow("twice") << QByteArray("{\r\nPN10=1\r\nPN10=2\r\n}\r\n") << QList<DriveParameter>() << "PN10 已在第 2 行";
    }
    void readsTheBlockOfAText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<DriveParameter>, parameters);
        QFETCH(QString, problem);
        const ParameterListReading reading = ReadParameterList(text);
        // Each row's problem is a part of the message, and an empty one means success. A failed
        // reading also returns no parameters, not even those before the bad line.
        QCOMPARE(reading.ok, problem.isEmpty());
        QCOMPARE(reading.parameters, parameters);
        QVERIFY2(reading.problem.contains(problem), qPrintable(reading.problem));
    }

    void writtenBlocksReadBackTheSame()
    {
        const QList<DriveParameter> parameters{{1, "00120"}, {10, "1500"}, {47, "0001A"}, {82, "-5"}};
        const QByteArray block = ParameterBlockText(parameters);
        // The writer ends each line with CR LF, the last one included, and adds no padding to the
        // values.
        QCOMPARE(block, QByteArray("{\r\nPN1=00120\r\nPN10=1500\r\nPN47=0001A\r\nPN82=-5\r\n}\r\n"));
        QCOMPARE(ReadParameterList(block).parameters, parameters);
    }

    // A difference names the pages' settings of the characters that differ.
    void differencesNameTheirSettings_data()
    {
        QTest::addColumn<QByteArray>("drive");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("names");
        QTest::newRow("a whole value") << QByteArray("PN11=100") << QByteArray("PN11=300") << "加速度";
        QTest::newRow("READY, the fifth character") << QByteArray("PN7=00120") << QByteArray("PN7=00121") << "READY 0=OFF 1=ON";
        // 00120 and 00221 differ in the last character and in the third. Both settings are named,
        // the last character's first, joined by a slash.
        QTest::newRow("two characters of PN7") << QByteArray("PN7=00120") << QByteArray("PN7=00221")
                                                << "READY 0=OFF 1=ON / POSOK 0=OFF 1=HIGH 2=LOW";
        // The first character differs, which is still a difference, but there is no setting to
        // name for it.
        QTest::newRow("a character no page shows") << QByteArray("PN7=00120") << QByteArray("PN7=10120") << "";
        QTest::newRow("a parameter no page shows") << QByteArray("PN60=1") << QByteArray("PN60=2") << "";
        // The drive lacks PN12, so its side is empty and the name is that of the whole parameter.
        // PN11, which only the drive has, is not reported.
        QTest::newRow("missing on the drive") << QByteArray("PN11=100") << QByteArray("PN12=5") << "脈波解析度分子";
    }
    void differencesNameTheirSettings()
    {
        QFETCH(QByteArray, drive);
        QFETCH(QByteArray, file);
        QFETCH(QString, names);
        // Wraps one line in braces, so the lists come from the same reader as real files.
        const auto list = [](const QByteArray& line) { return ReadParameterList("{\n" + line + "\n}").parameters; };
        const QList<ParameterDifference> differences = CompareParameters(list(drive), list(file));
        // Checked before differences[0] is used, as indexing an empty list is not allowed.
        QCOMPARE(differences.size(), 1);
        QCOMPARE(differences[0].names, names);
        QCOMPARE(differences[0].file, list(file)[0].value);
        // The drive's side is empty exactly when the two lists hold different parameter numbers.
        QCOMPARE(differences[0].drive.isEmpty(), list(drive)[0].number != list(file)[0].number);
    }

    void equalParametersMakeNoDifference()
    {
        // PN60 is on the drive only and the other two are in another order; neither makes a
        // difference.
        const QList<DriveParameter> drive{{10, "1500"}, {7, "00120"}, {60, "3"}};
        QVERIFY(CompareParameters(drive, {{7, "00120"}, {10, "1500"}}).isEmpty());
    }

    // Backups are never overwritten: a second one in the same second gets a
    // number of its own.
    // A read-back after a download compares what the download writes; the
    // rest of a file the drive keeps as it was, and they are named.
    void aReadBackComparesWhatTheDownloadWrites_data()
    {
        QTest::addColumn<QList<int>>("file");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QList<int>>("compared");
        QTest::addColumn<QList<int>>("notCompared");
        QTest::addColumn<QString>("note");
        // Without all, 52 and 82 are set apart because the download does not write them. The note
        // counts them, 2 here, so the user knows the comparison was not complete.
        QTest::newRow("a saved block") << QList<int>{1, 51, 52, 66, 76, 82} << false << QList<int>{1, 51, 66, 76}
                                       << QList<int>{52, 82} << "（參數下載不寫入的 2 個參數沒有比較）";
        // With all set, 52 is compared like the rest and the note is empty.
        QTest::newRow("all") << QList<int>{1, 52} << true << QList<int>{1, 52} << QList<int>{} << "";
        QTest::newRow("downloaded ones alone") << QList<int>{10, 11} << false << QList<int>{10, 11} << QList<int>{} << "";
    }
    void aReadBackComparesWhatTheDownloadWrites()
    {
        QFETCH(QList<int>, file);
        QFETCH(bool, all);
        QFETCH(QList<int>, compared);
        QFETCH(QList<int>, notCompared);
        QFETCH(QString, note);
        QList<DriveParameter> parameters;
        // The choice depends on the number, so one value serves for all of them.
        for (const int number : file)
            parameters << DriveParameter{number, "00001"};
        const VerifiedParameters verified = ParametersToVerify(parameters, all);
        QList<int> numbers;
        for (const DriveParameter& parameter : verified.compared)
            numbers << parameter.number;
        QCOMPARE(numbers, compared);
        QCOMPARE(verified.notCompared, notCompared);
        QCOMPARE(NotComparedNote(verified.notCompared), note);
    }

    void backupsGetNamesOfTheirOwn()
    {
        QTemporaryDir data;
        // Sends the data folder into the temporary one, so the test leaves nothing among the
        // user's own backups.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        // A fixed moment makes the name predictable: 13:45:02 on this day becomes 20261215-134502.
        const QDateTime when(QDate(2026, 12, 15), QTime(13, 45, 2));
        QCOMPARE(BackupFolder(), data.path() + QStringLiteral("/korvant/backups"));
        QCOMPARE(BackupPath(data.path(), QStringLiteral("COM1"), when), data.filePath(QStringLiteral("COM1-20261215-134502.txt")));
        // An empty file is enough to take the name. The next call with the same port and time must
        // then step aside to the ending -2.
        QFile first(data.filePath(QStringLiteral("COM1-20261215-134502.txt")));
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.close();
        QCOMPARE(BackupPath(data.path(), QStringLiteral("COM1"), when), data.filePath(QStringLiteral("COM1-20261215-134502-2.txt")));

        QString path;
        QString error;
        QVERIFY(SaveBackup("{\r\nPN10=1500\r\n}\r\n", QStringLiteral("ttyUSB0"), &path, &error));
        // SaveBackup gets no time from the caller, so only the start of the name can be known
        // here.
        QVERIFY(path.startsWith(BackupFolder() + QStringLiteral("/ttyUSB0-")));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("{\r\nPN10=1500\r\n}\r\n"));
        // Takes the variable back, since the folder it names is deleted at the end of this test.
        qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_GUILESS_MAIN(TestParameterList)
#include "tst_parameter_list.moc"
