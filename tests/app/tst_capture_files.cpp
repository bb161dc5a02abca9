/*
 * Triggers the terminal window's menu actions by number and checks what lands on disk, what the
 * shell is handed and what the user is told. Each test builds a TerminalFixture, whose dialog
 * talks to a peer standing in for the drive, and a FakeShell, which answers file choices from
 * chosenFile and records requests, messages, documents and text files. Triggering runs the handler
 * to its end, so results are checked straight afterwards, while bytes from the peer arrive through
 * the event loop and have to be awaited first. The document tests also depend on KORVANT_DOCS_DIR,
 * which belongs to the whole process.
 */
#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "resources/ControlIds.h"

#include "DebugCapture.h"
#include "FakeShell.h"
#include "FileSizeLimit.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace ids::mainwin;

namespace {


// An action's object name is its command number in decimal, so 32773 is looked up as "32773". A
// failed QVERIFY2 marks the test as failed but by default returns only from this helper, not from
// the test that called it.
void Trigger(const CPELRIXDlg& dialog, int id)
{
    QAction* action = dialog.findChild<QAction*>(QString::number(id));
    QVERIFY2(action, qPrintable(QString::number(id)));
    action->trigger();
}

}  // namespace

class TestCaptureFiles : public QObject {
    Q_OBJECT

private slots:
    void savesTheReceiveView_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("text") << false << QByteArray("OK\r\n");
        // The hex row shows that the file takes the text on display and not the received bytes: O,
        // K, CR and LF become three characters each with the closing dash, 12 in all, against 4 in
        // the text row.
        QTest::newRow("hex") << true << QByteArray("4F-4B-0D-0A-");
    }
    void savesTheReceiveView()
    {
        QFETCH(bool, hex);
        QFETCH(QByteArray, file);
        TerminalFixture terminal;
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = folder.filePath(QStringLiteral("Receive.txt"));
        // Chosen before the peer sends, so the bytes arrive in the mode under test; switching a
        // view that is already filled is not covered.
        if (hex)
            terminal.Item<QRadioButton>(kReceiveHex)->click();
        terminal.peer.Send("OK\r\n");
        QTRY_COMPARE(terminal.dialog->Received().Size(), 4);
        // The bytes and the view are awaited separately. The capture is made from the view, so
        // triggering the save as soon as the four bytes are in could catch the text half built.
        QTRY_COMPARE(terminal.Item<CReceiveView>(kReceiveView)->TextLength(), file.size());

        Trigger(*terminal.dialog, 32773);
        QCOMPARE(shell.requests.size(), 1);
        QVERIFY(shell.requests[0].save);
        // The pattern here is the literal name Receive.txt, while the send box's filter below uses
        // *.txt; the two strings are not interchangeable.
        QCOMPARE(shell.requests[0].filter, QStringLiteral("Text File(*.txt)|Receive.txt||"));
        QCOMPARE(shell.requests[0].proposedName, QStringLiteral("Receive.txt"));
        QCOMPARE(ReadTestFile(shell.chosenFile), file);
    }

    void savesTheSendBoxOverAnExistingFile()
    {
        TerminalFixture terminal;
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = folder.filePath(QStringLiteral("Send.txt"));
        QFile existing(shell.chosenFile);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // 32 bytes, against the 8 of the new content: a save that did not cut the file first would
        // leave 24 old bytes at the end and fail the comparison.
        existing.write("an older and much longer content");
        // Closing flushes the buffered text, so the old content really is on disk before the save
        // replaces it.
        existing.close();

        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("ULC\r\nHON"));
        Trigger(*terminal.dialog, 32774);
        QCOMPARE(shell.requests[0].filter, QStringLiteral("Text File(*.txt)|*.txt||"));
        QCOMPARE(shell.requests[0].proposedName, QStringLiteral("Send.txt"));
        QCOMPARE(ReadTestFile(shell.chosenFile), QByteArray("ULC\r\nHON"));
        QVERIFY(shell.messages.isEmpty());
    }

    void emptyViewGivesAnEmptyFile()
    {
        TerminalFixture terminal;
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = folder.filePath(QStringLiteral("empty.txt"));
        Trigger(*terminal.dialog, 32773);
        QCOMPARE(ReadTestFile(shell.chosenFile), QByteArray());
    }

    // chosenFile is left unset, which stands for the user cancelling. The question is still asked
    // once, and no message follows, since giving up is not a failure.
    void cancelledSavesNothing()
    {
        TerminalFixture terminal;
        FakeShell shell;
        Trigger(*terminal.dialog, 32773);
        QCOMPARE(shell.requests.size(), 1);
        QVERIFY(shell.messages.isEmpty());
    }

    // A capture that cannot be written is never passed over in silence, and
    // what it was to replace stays as it was: a folder, a link to the
    // drive's terminal, a named pipe.
    void unwritableCaptureSaysWhereAndWhy_data()
    {
        // `where` is taken relative to the temporary folder and `why` is a phrase the message must
        // contain. The last three rows name the kind of thing that was found in the file's place.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing folder") << "missing/Receive.txt" << "";
        QTest::newRow("a folder") << "folder" << "是資料夾，不是一般檔案";
        QTest::newRow("a link to the drive's terminal") << "to-terminal" << "那是裝置，不是一般檔案";
        QTest::newRow("a named pipe") << "fifo" << "是具名管道，不是一般檔案";
    }
    void unwritableCaptureSaysWhereAndWhy()
    {
        QFETCH(QString, where);
        QFETCH(QString, why);
        TerminalFixture terminal;
        QTemporaryDir folder;
        // All three obstacles are made for every row, so the closing checks can look at each of
        // them whichever one was chosen.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // The link points at the terminal device of the peer itself, so a save that followed it
        // would write the capture onto the line instead of into a file.
        QVERIFY(QFile::link(terminal.peer.SlavePath(), folder.filePath(QStringLiteral("to-terminal"))));
        // Opening a pipe for writing alone blocks until somebody reads from it, so a save that
        // opened this one without looking would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        terminal.peer.Send("kept?");
        QTRY_COMPARE(terminal.Item<QWidget>(kReceiveView)->property("plainText").toString(), QStringLiteral("kept?"));
        FakeShell shell;
        shell.chosenFile = folder.filePath(where);
        Trigger(*terminal.dialog, 32773);
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY2(shell.messages[0].contains(shell.chosenFile), qPrintable(shell.messages[0]));
        QVERIFY2(shell.messages[0].contains(why), qPrintable(shell.messages[0]));
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("folder"))).isDir());
        // A save that wrote a new file and renamed it over the link would leave no link here; the
        // same goes for the pipe below, which would have become a regular file.
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("to-terminal"))).symLinkTarget(), terminal.peer.SlavePath());
        QVERIFY(!QFileInfo(folder.filePath(QStringLiteral("fifo"))).isFile());
    }

    // The capture is 36 bytes and the limit 8, so the write fails partway. The old file must still
    // hold its 3 bytes, which rules out cutting or overwriting it before the new content is
    // complete.
    void failedSaveLeavesTheOldFileWhole()
    {
        TerminalFixture terminal;
        terminal.peer.Send("a capture longer than the disk takes");
        QTRY_VERIFY(terminal.Item<QWidget>(kReceiveView)->property("plainText").toString().endsWith(u"takes"));
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = folder.filePath(QStringLiteral("Receive.txt"));
        QFile old(shell.chosenFile);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        {
            // A disk that takes no more than 8 bytes a file, for root too.
            const FileSizeLimit limit(8);
            // Only the save runs under the limit; the block ends it before the results are
            // checked.
            Trigger(*terminal.dialog, 32773);
        }
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(ReadTestFile(shell.chosenFile), QByteArray("old"));
    }

    void documentItemsOpenTheirFiles_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        // The numbers follow no rule that would give the name: NDR-1 has 32777 and 32778, but
        // NDR-2 has 32779 and 32785. Each document therefore needs its own row, and the name must
        // match the installed file exactly.
        const QList<std::pair<int, const char*>> documents{
            {32777, "NDR-1簡介.pdf"}, {32778, "NDR-1接線圖.pdf"}, {32779, "NDR-2簡介.pdf"}, {32785, "NDR-2接線圖.pdf"},
            {32780, "NDR-3簡介.pdf"}, {32786, "NDR-3接線圖.pdf"}, {32781, "NDR-4簡介.pdf"}, {32787, "NDR-4接線圖.pdf"},
            {32782, "NDR-5簡介.pdf"}, {32788, "NDR-5接線圖.pdf"}, {32783, "NDR-6簡介.pdf"}, {32789, "NDR-6接線圖.pdf"},
            {32784, "NDR-7簡介.pdf"}, {32790, "NDR-7接線圖.pdf"}, {32794, "QMT-1簡介.pdf"}, {32795, "QMT-1接線圖.pdf"},
            {32796, "QMT-2簡介.pdf"}, {32797, "QMT-2接線圖.pdf"}, {32798, "QMT-3簡介.pdf"}, {32799, "QMT-3接線圖.pdf"},
            {32800, "QMT-4簡介.pdf"}, {32801, "QMT-4接線圖.pdf"}, {32802, "QMT-5簡介.pdf"}, {32803, "QMT-5接線圖.pdf"},
            {32804, "QMT-6簡介.pdf"}, {32805, "QMT-6接線圖.pdf"}, {32806, "QMT-7簡介.pdf"}, {32807, "QMT-7接線圖.pdf"},
            {32809, "VEX步進馬達型錄-28.pdf"}, {32810, "VEX步進馬達型錄-35.pdf"}, {32811, "VEX步進馬達型錄-39.pdf"},
            {32812, "VEX步進馬達型錄-42.pdf"}, {32813, "VEX步進馬達型錄-56.pdf"}, {32814, "VEX步進馬達型錄-60.pdf"},
            {32792, "KELD-RS232-指令表.pdf"}, {32791, "MOBUS位置表.pdf"}, {32808, "KELD參數表.pdf"},
            {32793, "KELD異常表.pdf"}, {32820, "DN狀態表.pdf"}, {32821, "MOBUS多軸連線設定.pdf"},
            {32822, "KELD多軸連線設定.pdf"},
        };
        for (const auto& [id, name] : documents)
            QTest::newRow(name) << id << QString::fromUtf8(name);
    }
    void documentItemsOpenTheirFiles()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        // The variable takes precedence over the folder beside the program, so it has to be gone
        // for the default folder to be the one used.
        qunsetenv("KORVANT_DOCS_DIR");
        // The document installed in the folder beside the program, for this row.
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/file");
        const QString path = folder + QStringLiteral("/") + name;
        // Remembered before mkpath, so that a folder that was already there is left in place by
        // the cleanup.
        const bool folderMade = !QFileInfo::exists(folder);
        QVERIFY(QDir().mkpath(folder));
        // Runs on every way out, a failed check included, so the next row does not find this row's
        // document. Being declared before the window and the shell, it runs after both are
        // destroyed.
        const auto remove = qScopeGuard([&] {
            QFile::remove(path);
            if (folderMade)
                QDir().rmdir(folder);
        });
        // The temporary QFile creates the file and closes it at once; it stays empty, because only
        // its presence matters here.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        TerminalFixture terminal;
        FakeShell shell;
        // Made after the window, so that the comparison below covers the action's own output: one
        // line, the path.
        DebugCapture debug;
        Trigger(*terminal.dialog, id);
        QCOMPARE(shell.documents, QStringList{path});
        QCOMPARE(debug.Lines(), QStringList{path});
    }

    void pathsWithBlanksTravelWhole()
    {
        QTemporaryDir folder;
        // Blanks in the folder, and in the sample's name below, would break a path into several
        // words if it were passed on as a command line. The one-element lists compared below show
        // that it arrives whole.
        const QString documents = folder.filePath(QStringLiteral("maker docs/file"));
        qputenv("KORVANT_DOCS_DIR", documents.toUtf8());
        QVERIFY(QDir().mkpath(documents + QStringLiteral("/sample")));
        QVERIFY(QFile(documents + QStringLiteral("/VEX步進馬達型錄-39.pdf")).open(QIODevice::WriteOnly));
        TerminalFixture terminal;
        FakeShell shell;
        Trigger(*terminal.dialog, 32811);
        QCOMPARE(shell.documents, QStringList{documents + QStringLiteral("/VEX步進馬達型錄-39.pdf")});

        // This sample is never created on disk: the test follows the chosen path to textFiles and
        // does not read the file.
        shell.chosenFile = documents + QStringLiteral("/sample/jog and home.txt");
        Trigger(*terminal.dialog, 32823);
        QCOMPARE(shell.requests.size(), 1);
        QVERIFY(!shell.requests[0].save);
        QCOMPARE(shell.requests[0].filter, QStringLiteral("Text File(*.txt)|*.txt||"));
        QCOMPARE(shell.requests[0].startFolder, documents + QStringLiteral("/sample"));
        QCOMPARE(shell.textFiles, QStringList{shell.chosenFile});
        qunsetenv("KORVANT_DOCS_DIR");
    }

    // An entry whose document (or the sample programs' folder) is not
    // installed says what is missing and the folder where it belongs, and
    // hands nothing to the desktop.
    void missingDocumentsAreSaid_data()
    {
        // `folder` is added to the documents folder to give the end of the message: the data sheet
        // belongs in the documents folder itself, the samples in its /sample.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a data sheet") << 32808 << QStringLiteral("「KELD參數表.pdf」") << QString();
        QTest::newRow("the sample programs") << 32823 << QStringLiteral("程式範例") << QStringLiteral("/sample");
    }
    void missingDocumentsAreSaid()
    {
        QFETCH(int, id);
        QFETCH(QString, missing);
        QFETCH(QString, folder);
        QTemporaryDir root;
        // Only the root exists; neither this folder nor its sample folder is made, so both rows
        // find their target missing.
        const QString documents = root.filePath(QStringLiteral("maker docs/file"));
        qputenv("KORVANT_DOCS_DIR", documents.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("KORVANT_DOCS_DIR"); });
        TerminalFixture terminal;
        FakeShell shell;
        Trigger(*terminal.dialog, id);
        QVERIFY(shell.documents.isEmpty());
        // For the samples this means that no file choice is offered at all when their folder is
        // missing.
        QVERIFY(shell.requests.isEmpty());
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY2(shell.messages[0].contains(missing), qPrintable(shell.messages[0]));
        QVERIFY2(shell.messages[0].endsWith(QStringLiteral("\n") + documents + folder), qPrintable(shell.messages[0]));
    }

    void cancelledSampleChoiceOpensNothing()
    {
        QTemporaryDir documents;
        // The folder has to exist, or the entry would stop at the message for missing samples and
        // never reach the choice being cancelled.
        QVERIFY(QDir(documents.path()).mkdir(QStringLiteral("sample")));
        qputenv("KORVANT_DOCS_DIR", documents.path().toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("KORVANT_DOCS_DIR"); });
        TerminalFixture terminal;
        FakeShell shell;
        Trigger(*terminal.dialog, 32823);
        QCOMPARE(shell.requests.size(), 1);
        QVERIFY(shell.textFiles.isEmpty());
    }
};

KORVANT_TEST_MAIN(TestCaptureFiles)
#include "tst_capture_files.moc"
