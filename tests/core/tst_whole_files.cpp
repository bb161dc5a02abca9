/*
 * Checks reading a file whole and replacing one whole, on real files in a temporary folder that is
 * new for each row. Both calls return a bool and fill an error text, and the tests hold them to
 * one rule: the text is empty exactly when the call succeeded. A failed call must also change
 * nothing, neither the caller's buffer nor the file that was there before.
 */
#include "core/FileReplacing.h"
#include "core/WholeFile.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {


// The file is closed when `file` leaves scope, which flushes its bytes, so the caller can read
// them back at once.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestWholeFiles : public QObject {
    Q_OBJECT

private slots:
    void readsAFileWholeOrSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a file") << "program.txt" << true;
        QTest::newRow("an empty file") << "empty.txt" << true;
        QTest::newRow("missing") << "missing.txt" << false;
        QTest::newRow("a folder") << "folder" << false;
    }
    void readsAFileWholeOrSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        QTemporaryDir folder;
        Write(folder.filePath(QStringLiteral("program.txt")), "MA 100\r\nEND");
        Write(folder.filePath(QStringLiteral("empty.txt")), {});
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // A recognisable value, so that a failed read which clears or half fills the buffer is
        // noticed.
        QByteArray content = "untouched";
        QString error;
        QCOMPARE(ReadWholeFile(folder.filePath(name), &content, &error), readable);
        QCOMPARE(error.isEmpty(), readable);
        if (readable)
            QCOMPARE(content, ReadTestFile(folder.filePath(name)));
        else
            QCOMPARE(content, QByteArray("untouched"));
    }

    void replacesAFileOnlyOnceWrittenWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << "new.txt" << false << true;
        QTest::newRow("old file replaced") << "old.txt" << false << true;
        QTest::newRow("disk full: the old file stays") << "old.txt" << true << false;
        QTest::newRow("a folder in the way") << "folder" << false << false;
        QTest::newRow("missing folder") << "missing/new.txt" << false << false;
    }
    void replacesAFileOnlyOnceWrittenWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        QFETCH(bool, written);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        Write(folder.filePath(QStringLiteral("old.txt")), "old");
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        const QByteArray before = ReadTestFile(path);
        // 42 bytes repeated 100 times make 4200, far over the limit of 16 that the disk-full row
        // sets.
        const QByteArray bytes = QByteArray("new contents, longer than the disk takes\r\n").repeated(100);
        QString error;
        bool result = false;
        {
            // The inner block ends the limit right after the call, so it does not cover the checks
            // that follow.
            const FileSizeLimit limit(diskFull ? 16 : RLIM_INFINITY);
            result = ReplaceFile(path, bytes, &error);
        }
        QCOMPARE(result, written);
        QCOMPARE(error.isEmpty(), written);
        QCOMPARE(ReadTestFile(path), written ? bytes : before);
        // Nothing half written is left beside it.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files);
        // old.txt is there in each row, and only a successful write of new.txt adds a second file:
        // 1 + true = 2. The subfolder is not counted, because QDir::Files lists files only.
        QVERIFY2(left.size() == 1 + (written && name == QLatin1String("new.txt")), qPrintable(left.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestWholeFiles)
#include "tst_whole_files.moc"
