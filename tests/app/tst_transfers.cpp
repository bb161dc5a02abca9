/*
 * Runs the main dialogue's parameter and program downloads against a virtual drive and compares
 * the bytes it recorded with those the chosen file should give. The file dialogue is replaced by a
 * fake shell that answers with its chosenFile, so this has to be set before a download starts. A
 * download goes on while the event loop runs; WaitForDialogues sees it to its end, and the status
 * line then holds the ending. The drive's records can lag behind that moment, so most checks on
 * them are polled.
 */
#include "app/SessionLogControl.h"
#include "resources/ControlIds.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ids::mainwin;

namespace {


// What the drive received from the first occurrence of `start` on.
QByteArray ReceivedFrom(const VirtualDrive& drive, const QByteArray& start)
{
    const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
    const qsizetype at = received.indexOf(start);
    // Skips what the window sent before the transfer. While the start has not arrived the result
    // is empty, so a polled comparison simply tries again.
    return at < 0 ? QByteArray() : received.mid(at);
}

// Holds what must not reach the drive: a line of text before the brace, and PN52, which is missing
// from the block expected below. The other settings keep the file's order, with PN76 before PN10.
const QByteArray kParameterFile =
    "saved from the terminal\r\n{\r\nPN1=100\r\nPN52=7\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\n";
const QByteArray kBlock = "{\r\nPN1=100\r\nPN66=3\r\nPN76=9\r\nPN10=1500\r\n}\r\n";

// The bytes a marked session log says were sent, every run's quoted bytes
// read back.
QByteArray SentInLog(const QByteArray& log)
{
    QByteArray sent;
    for (const QByteArray& line : log.split('\n')) {
        const qsizetype quote = line.indexOf('"');
        // Lines about received bytes or events are passed over, and so are sent ones without
        // quoted bytes.
        if (!line.contains(" TX ") || quote < 0)
            continue;
        // Takes what follows the opening quote and drops the closing one at the end of the line.
        const QByteArray quoted = line.mid(quote + 1).chopped(1);
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            if (quoted[i] != '\\') {
                sent += quoted[i];
                continue;
            }
            // Moves on to the character after the backslash, so the loop does not take it for a
            // plain one.
            const char escaped = quoted[++i];
            if (escaped == 'x') {
                // Two digits follow the x: \x1B gives byte 27. The index then skips both, and the
                // loop's own step moves past the second.
                sent += char(quoted.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                // Apart from r, n and t an escaped character stands for itself, as an escaped
                // quote or backslash does.
                sent += escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
        }
    }
    return sent;
}

}  // namespace

class TestTransfers : public QObject {
    Q_OBJECT

private slots:
    void parameterFileReachesTheDriveAsItsBlock()
    {
        DriveFixture fixture;
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("parameters.txt"), kParameterFile);
        fixture.dialog->DownloadParameters();
        WaitForDialogues(*fixture.dialog);
        QVERIFY(shell.requests[0].filter.isEmpty());
        QTRY_COMPARE(ReceivedFrom(fixture.peer, "DLC"), QByteArray("DLC\r\n") + kBlock + "SAVE C\r\n");
        // The drive keeps the block apart from the commands around it, so neither DLC nor SAVE C
        // may have ended up in its parameters.
        QCOMPARE(fixture.peer.ReadRecord(QStringLiteral("parameters.bin")), kBlock);
        QCOMPARE(fixture.Item<QLabel>(kStatus)->text(), QStringLiteral("參數下載完成"));
    }

    // The window goes on past a prompt that does not come, as it always
    // has; its ending names the prompts it went on without.
    void parametersAreSavedAlsoWithoutTheDrivesAnswer_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QString>("ending");
        // This drive still asks for the data, so one prompt is missing from the ending. The silent
        // one leaves out both, and its ending also says that no byte came.
        QTest::newRow("never finished") << QStringList{"--never-finish"} << "參數下載未確認，沒有等到「Download Finished」";
        QTest::newRow("silent") << QStringList{"--silent"}
                                << "驅動器沒有回應（沒有收到任何位元組），"
                                   "沒有等到「Please download the data now」、「Download Finished」";
    }
    void parametersAreSavedAlsoWithoutTheDrivesAnswer()
    {
        QFETCH(QStringList, drive);
        QFETCH(QString, ending);
        DriveFixture fixture(drive);
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("parameters.txt"), kParameterFile);
        fixture.dialog->DownloadParameters();
        WaitForDialogues(*fixture.dialog);
        // The same bytes as with a drive that answers: a missing prompt changes the ending but
        // neither the block nor the save.
        QTRY_COMPARE(ReceivedFrom(fixture.peer, "DLC"), QByteArray("DLC\r\n") + kBlock + "SAVE C\r\n");
        QCOMPARE(fixture.Item<QLabel>(kStatus)->text(), ending);
    }

    void programDownloadFollowsItsDialogue()
    {
        DriveFixture fixture;
        QTemporaryDir folder;
        FakeShell shell;
        QByteArray program;
        // 40 moves and the END below make 41 lines, the total shown in the progress text.
        for (int line = 0; line < 40; ++line)
            program += "MA " + QByteArray::number(line * 100) + "\r\n";
        program += "END";  // the last line without a line end
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), program);
        auto* status = fixture.Item<QLabel>(kStatus);
        QStringList shown;
        QTimer watch;
        // The progress text is gone by the time the download ends, so the label is read every 5 ms
        // and a text is noted when it differs from the last one.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shown.isEmpty() || shown.constLast() != status->text())
                shown << status->text();
        });
        watch.start(5);

        fixture.dialog->DownloadProgram();

        WaitForDialogues(*fixture.dialog);
        QTRY_COMPARE(ReceivedFrom(fixture.peer, "MD=5"),
                     "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + program + "SAVE P\r\n");
        // The drive's copy must equal the file byte for byte, with no line end added after END.
        QCOMPARE(fixture.peer.ReadRecord(QStringLiteral("program.bin")), program);
        // "Y" goes straight to the port: not counted with the commands (6 + 6 + 5 + 5 + 8 bytes).
        QTRY_COMPARE(fixture.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 30"));
        QVERIFY(shown.contains(QStringLiteral("程式下載中 20/41")));
        QCOMPARE(status->text(), QStringLiteral("程式下載完成"));
    }

    // A drive that holds its line with XOFF longer than a line's write may
    // wait, in the middle of a program: that line is given up and nothing
    // after it goes out, "SAVE P" included; the ending says how far the file
    // got, and the sent count and the session log hold only what went out.
    void aLineHeldTooLongEndsTheProgramDownload()
    {
        DriveFixture fixture(QStringList{QStringLiteral("--fault"), QStringLiteral("hold-after-lines=10")});
        QTemporaryDir folder;
        FakeShell shell;
        const QString log = folder.filePath(QStringLiteral("session.log"));
        // Starting the log asks the same shell for a file, so the log's path is set first and
        // replaced by the program's once logging has begun.
        shell.chosenFile = log;
        fixture.dialog->findChild<QAction*>(QString::number(SessionLogControl::kStartCommand))->trigger();
        QByteArray program;
        for (int line = 0; line < 40; ++line)
            program += "MA " + QByteArray::number(line * 100) + "\r\n";
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), program);
        fixture.dialog->DownloadProgram();
        WaitForDialogues(*fixture.dialog);

        const QString status = fixture.Item<QLabel>(kStatus)->text();
        // The exact number of lines depends on timing, so it is read from the ending and used to
        // work out the bytes expected.
        const QRegularExpressionMatch ending =
            QRegularExpression(QStringLiteral("^傳送受阻，沒有送完：程式只送出 (\\d+)/40 行，沒有存檔$")).match(status);
        QVERIFY2(ending.hasMatch(), qPrintable(status));
        const int lines = ending.captured(1).toInt();
        // The hold begins after ten lines, so at least those went out, and it must stop the
        // program before its end.
        QVERIFY2(lines >= 10 && lines < 40, qPrintable(status));
        // Line n reads "MA " and n * 100, counted from 0, so everything before it is the first n
        // lines: 12 lines end where "MA 1200" begins. The line end in the search keeps "MA 1200"
        // from matching a longer number.
        const QByteArray sent = program.left(program.indexOf("MA " + QByteArray::number(lines * 100) + "\r\n"));
        QTRY_COMPARE(ReceivedFrom(fixture.peer, "MD=5"), "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + sent);
        // 6 + 6 + 5 + 5 bytes for the four commands before the program. The 8 of "SAVE P" are
        // missing because it was not sent.
        QTRY_COMPARE(fixture.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 22"));
        fixture.dialog->findChild<QAction*>(QString::number(SessionLogControl::kStopCommand))->trigger();
        // Read after logging has stopped. A line given up must not be in the log as sent, or the
        // two would differ.
        QCOMPARE(SentInLog(ReadTestFile(log)), fixture.peer.ReadRecord(QStringLiteral("received.bin")));
    }

    void cancelledChoiceSendsNothing()
    {
        DriveFixture fixture;
        // No file is set, which the window takes as a cancelled choice. The two requests counted
        // below show that both downloads did get as far as asking.
        FakeShell shell;
        fixture.dialog->DownloadParameters();
        WaitForDialogues(*fixture.dialog);
        fixture.dialog->DownloadProgram();
        WaitForDialogues(*fixture.dialog);
        QCOMPARE(shell.requests.size(), 2);
        QTest::qWait(200);
        QVERIFY(fixture.peer.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    void fileWithoutABlockSendsNothing()
    {
        DriveFixture fixture;
        QTemporaryDir folder;
        FakeShell shell;
        // A valid setting but no braces around it, so there is no block to send.
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("notes.txt"), "PN10=5\r\n");
        fixture.dialog->DownloadParameters();
        WaitForDialogues(*fixture.dialog);
        QCOMPARE(fixture.Item<QLabel>(kStatus)->text(), QStringLiteral("參數檔沒有參數區塊，沒有下載"));
        QTest::qWait(200);
        QVERIFY(fixture.peer.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    void transfersKeepTheWindowWorking()
    {
        // The slow answers give the dialogue stretches of waiting, in which a window that blocked
        // would stand still.
        DriveFixture fixture(QStringList{QStringLiteral("--reply-delay"), QStringLiteral("300")});
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), "MA 1\r\nMA 2\r\n");
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        // A command asked for meanwhile does not slip in between the program's lines.
        QTimer::singleShot(200, [&] { fixture.dialog->SendCommand(QStringLiteral("STOP\r\n")); });
        QElapsedTimer clock;
        clock.start();
        fixture.dialog->DownloadProgram();
        WaitForDialogues(*fixture.dialog);
        const qint64 elapsed = clock.elapsed();
        // One tick is due every 50 ms and ten may be missing: 1000 ms need at least 10 of 20. A
        // blocked event loop would fall far short in a long download.
        QVERIFY2(ticks >= elapsed / 50 - 10, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
        QVERIFY(!fixture.peer.ReadRecord(QStringLiteral("received.bin")).contains("STOP\r\n"));
        // The drive's answers go to the dialogue and still appear in the view. The text is read as
        // a Qt property, so the plain QWidget type is enough.
        QTRY_VERIFY(fixture.Item<QWidget>(kReceiveView)->property("plainText").toString().contains(QStringLiteral("Download Finished")));
    }
};

KORVANT_TEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
