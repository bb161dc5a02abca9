#include "app/SessionLogControl.h"
#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "pages/CDlgFwUpgrade.h"
#include "platform/TabControl.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPortBase.h"

#include "DriveFiles.h"
#include "FakeShell.h"
#include "NoNewThreads.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ids::mainwin;

// The window running the drive's dialogues: one at a time, nothing else on
// the line meanwhile, a way out, and an ending for each.
namespace {

const QByteArray kProgram = Lines("MA %d00", 40);
const QByteArray kProgramStart = "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n";

// The main window on the motion page, on a virtual drive that has answered
// its first question (one in its loader only hears it); a program file to
// download.
struct Downloads : WindowFixture<VirtualDrive, 0> {
    QTemporaryDir folder;
    FakeShell shell;
    qsizetype before = 0;

    explicit Downloads(const QStringList& drive = {}) : WindowFixture(drive)
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        if (drive.contains(QStringLiteral("--loader")))
            QTRY_VERIFY(Received().startsWith("ULC\r\n"));
        else
            QTRY_COMPARE(Page()->findChild<QLineEdit*>(QString::number(ids::motion::kMoveSpeed))->text(),
                         QStringLiteral("1000"));
        before = Received().size();
        shell.chosenFile = folder.filePath(QStringLiteral("program.txt"));
        QFile file(shell.chosenFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kProgram);
    }
    QWidget* Page() const { return dialog->findChild<QWidget*>(QStringLiteral("104")); }
    QString Status() const { return Item<QLabel>(kStatus)->text(); }
    QByteArray Received() const { return peer.ReadRecord(QStringLiteral("received.bin")); }
    // What the drive received since the fixture was ready.
    QByteArray New() const { return Received().mid(before); }
    // The download, from the click to its ending.
    void Download() const
    {
        Control<QPushButton>(Page(), ids::motion::kDownloadProgram)->click();
        WaitForDialogues(*dialog);
    }
    // Everything that sends is there to be used.
    void VerifyUnlocked() const
    {
        QVERIFY(Item(kTabs)->isEnabled());
        QVERIFY(Item(kSendBox)->isEnabled());
        QCOMPARE(Item(kSend)->isEnabled(), dialog->SerialPort().IsOpen());
        QCOMPARE(Item(kAutoSend)->isEnabled(), dialog->SerialPort().IsOpen());
        QVERIFY(dialog->findChild<QMenuBar*>()->isEnabled());
        QVERIFY(Item(kCancelDialogue)->isHidden());
        QVERIFY(Control(Page(), ids::motion::kStop)->isEnabled());
    }
};

// The program lines a drive received, checked to be whole lines from the
// program's start; their count.
int WholeProgramLines(const QByteArray& received)
{
    if (!received.startsWith(kProgramStart))
        return -1;
    const QByteArray lines = received.mid(kProgramStart.size());
    if (!kProgram.startsWith(lines) || (!lines.isEmpty() && !lines.endsWith("\r\n")))
        return -1;
    return int(lines.count('\n'));
}


// What a dialogue left: the bytes the drive received after the window was
// ready, and the ending in the status line.
struct Left {
    QByteArray bytes;
    QString ending;
    bool boxShown = false;
};

// Runs one of the window's dialogues against a drive with `faults`; with
// `box`, a message box is opened in the middle of it and held for a second
// and a half, as the desktop may do.
Left RunHoldingABox(const QString& dialogue, const QStringList& faults, bool box)
{
    const bool firmware = dialogue == QLatin1String("firmware");
    Downloads test(firmware ? QStringList{QStringLiteral("--loader")} + faults : faults);
    Left left;
    QTimer hold;
    QObject::connect(&hold, &QTimer::timeout, [&] {
        const QByteArray line = test.New();
        const bool underWay = firmware ? line.contains(":") : dialogue == QLatin1String("compare") ? line.contains("DLC")
                                                                                                   : line.count('\n') >= 8;
        if (!underWay)
            return;
        hold.stop();
        QMessageBox message(QMessageBox::Information, QStringLiteral("held"), QStringLiteral("held"));
        QTimer::singleShot(1500, &message, &QMessageBox::accept);
        left.boxShown = true;
        message.exec();
    });
    if (box)
        hold.start(5);
    if (dialogue == QLatin1String("program")) {
        test.Download();
    } else if (dialogue == QLatin1String("firmware")) {
        test.shell.chosenFile = WriteTestFile(test.folder, QStringLiteral("firmware.hex"), HexFile(40));
        test.Item<QPushButton>(kOpenClose)->click();
        CDlgFwUpgrade update(test.dialog.get(), test.dialog.get());
        QSignalSpy finished(&update, &QDialog::finished);
        update.Start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000); }();
    } else {
        // A file like the drive's block but for one setting, compared and written.
        test.shell.chosenFile = test.folder.filePath(QStringLiteral("drive.txt"));
        test.dialog->findChild<QAction*>(QStringLiteral("32900"))->trigger();
        WaitForDialogues(*test.dialog);
        QByteArray file = ReadTestFile(test.shell.chosenFile);
        file.replace("\r\nPN11=", "\r\nPN11=7");
        test.shell.chosenFile = WriteTestFile(test.folder, QStringLiteral("edited.txt"), file);
        test.before = test.Received().size();
        test.dialog->findChild<QAction*>(QStringLiteral("32901"))->trigger();
        WaitForDialogues(*test.dialog);
        auto* compare = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (compare && compare->objectName() == QLatin1String("compare")) {
            compare->findChild<QPushButton*>(QStringLiteral("write"))->click();
            WaitForDialogues(*test.dialog);
            compare->accept();
        }
    }
    // A barrier: once the drive has it, everything sent before has arrived.
    WaitForDialogues(*test.dialog);
    left.ending = test.Status();
    if (!test.dialog->SerialPort().IsOpen())
        test.Item<QPushButton>(kOpenClose)->click();
    test.dialog->SendCommand(QStringLiteral("BARRIER"));
    [&] { QTRY_VERIFY(test.New().endsWith("BARRIER\r\n")); }();
    left.bytes = test.New();
    return left;
}

}  // namespace

class TestWindowDialogues : public QObject {
    Q_OBJECT

private slots:
    // A click on another tab, on "停止", a typed send, the About box: none of
    // them reaches the line while the program goes out.
    void nothingSlipsIntoADownload()
    {
        Downloads test;
        QStringList enabledMeanwhile;
        bool tried = false;
        WhenStatus meanwhile(*test.dialog, QStringLiteral("程式下載中 5/"), [&] {
            auto* tabs = test.Item<TabControl>(kTabs);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            Control<QPushButton>(test.Page(), ids::motion::kStop)->click();
            test.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("TYPED"));
            test.Item<QPushButton>(kSend)->click();
            test.dialog->findChild<QAction*>(QStringLiteral("16"))->trigger();  // About
            for (int id : {kTabs, kSendBox, kSend, kAutoSend})
                if (test.Item(id)->isEnabled())
                    enabledMeanwhile << QString::number(id);
            if (test.dialog->findChild<QMenuBar*>()->isEnabled())
                enabledMeanwhile << QStringLiteral("menus");
            QVERIFY(test.Item(kCancelDialogue)->isVisible());
            tried = true;
        });
        test.Download();
        QVERIFY(tried);
        QCOMPARE(enabledMeanwhile, QStringList());
        QTRY_COMPARE(test.New(), kProgramStart + kProgram + "SAVE P\r\n");
        QCOMPARE(test.peer.ReadRecord(QStringLiteral("program.bin")), kProgram);
        QCOMPARE(test.Item<TabControl>(kTabs)->currentIndex(), 0);
        QCOMPARE(test.Status(), QStringLiteral("程式下載完成"));
        test.VerifyUnlocked();
        // The user's text waited; it goes out now.
        test.Item<QPushButton>(kSend)->click();
        QTRY_VERIFY(test.New().endsWith("SAVE P\r\nTYPED\r\n"));
    }

    // Every way of stopping a download stops it at a line, and nothing of
    // it follows: no more lines, no "SAVE P"; the ending says how much of
    // the program the drive has.
    void stoppingADownload_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("port closed") << "close port";
    }
    void stoppingADownload()
    {
        QFETCH(QString, how);
        Downloads test;
        WhenStatus stop(*test.dialog, QStringLiteral("程式下載中 10/"), [&] {
            if (how == QLatin1String("escape"))
                QTest::keyClick(test.dialog.get(), Qt::Key_Escape);
            else if (how == QLatin1String("cancel"))
                test.Item<QPushButton>(kCancelDialogue)->click();
            else
                test.Item<QPushButton>(kOpenClose)->click();
        });
        test.Download();
        const QString status = test.Status();
        QVERIFY(test.dialog->isVisible());
        if (how != QLatin1String("close port")) {
            // A barrier: once the drive has it, everything sent before has arrived.
            test.dialog->SendCommand(QStringLiteral("?VER\r\n"));
            QTRY_VERIFY(test.New().endsWith("?VER\r\n"));
        }
        QTest::qWait(how == QLatin1String("close port") ? 300 : 0);
        const QByteArray received = test.New().replace("?VER\r\n", "");
        const int lines = WholeProgramLines(received);
        QVERIFY2(lines >= 10 && lines < 40, received.constData());
        QVERIFY(!received.contains("SAVE P"));
        QCOMPARE(status, QStringLiteral("已取消：程式只送出 %1/40 行，沒有存檔").arg(lines));
        test.VerifyUnlocked();
    }

    // The close box in the middle of a download: the download stops and the
    // program ends, at once rather than after the file.
    void closingTheWindowStopsTheDownloadAndEnds()
    {
        Downloads test;
        QElapsedTimer clock;
        WhenStatus stop(*test.dialog, QStringLiteral("程式下載中 3/"), [&] {
            clock.start();
            test.dialog->close();
        });
        test.Download();
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!test.dialog->isVisible());
        QVERIFY(!test.dialog->SerialPort().IsOpen());
        QVERIFY(!test.New().contains("SAVE P"));
        QVERIFY(WholeProgramLines(test.New()) < 40);
    }

    // A hang-up ends a transfer at once: the closed state, nothing more sent,
    // and the port opens again once the device is back.
    void hangUpDuringATransfer_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("parameters") << false << QByteArray("DLC\r\n{\r\nPN10=1500\r\n");
        QTest::newRow("program") << true << kProgramStart + Lines("MA %d00", 5);
    }
    void hangUpDuringATransfer()
    {
        QFETCH(bool, program);
        QFETCH(QByteArray, received);
        Downloads test{{QStringLiteral("--fault"), program ? "hangup-after-lines=5" : "hangup-after-lines=2"}};
        if (program) {
            test.Download();
        } else {
            QFile file(test.shell.chosenFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\r\nPN10=1500\r\nPN11=300\r\n}\r\n");
            file.close();
            Control<QPushButton>(test.Page(), ids::motion::kDownloadParameters)->click();
            WaitForDialogues(*test.dialog);
        }
        QCOMPARE(test.Status(), program ? QStringLiteral("COM1 已斷線：程式只送出 5/40 行，沒有存檔") : QStringLiteral("COM1 已斷線"));
        QCOMPARE(test.Item<QPushButton>(kOpenClose)->text(), QStringLiteral("開啟"));
        QVERIFY(!test.dialog->SerialPort().IsOpen());
        test.VerifyUnlocked();
        QCOMPARE(test.New(), received);

        QVERIFY(test.peer.Command(QStringLiteral("plug")));
        test.Item<QPushButton>(kOpenClose)->click();
        QCOMPARE(test.Status(), QStringLiteral("COM1 已開啟"));
        QTRY_COMPARE(test.New(), received + "ULC\r\n");  // the shown page asks, nothing of the transfer
    }

    // Unplugged while the program goes out, plugged in and opened again:
    // the drive never gets a program line outside the program, and no
    // "SAVE P".
    void unplugAndOpenAgainDuringADownload()
    {
        Downloads test;
        qsizetype atReplug = -1;
        WhenStatus unplug(*test.dialog, QStringLiteral("程式下載中 8/"), [&] {
            QVERIFY(test.peer.Command(QStringLiteral("unplug")));
            QVERIFY(test.peer.Command(QStringLiteral("plug")));
            atReplug = test.Received().size();
        });
        test.Download();
        QVERIFY2(test.Status().startsWith(QStringLiteral("COM1 已斷線：程式只送出 ")), qPrintable(test.Status()));
        QVERIFY(atReplug > 0);
        test.Item<QPushButton>(kOpenClose)->click();
        QCOMPARE(test.Status(), QStringLiteral("COM1 已開啟"));
        QTRY_COMPARE(test.Received().mid(atReplug), QByteArray("ULC\r\n"));
        QVERIFY(WholeProgramLines(test.Received().mid(test.before, atReplug - test.before)) >= 7);
        QVERIFY(!test.Received().contains("SAVE P"));
    }

    // A box held open in the middle of a download (nothing the user can open
    // then, but the desktop may) does not hold the file up: the lines go on
    // at their pace, and the drive, which ends a program after a quiet
    // moment, gets it whole.
    void aModalBoxHeldOpenDoesNotStallTheFile()
    {
        Downloads test;
        WhenStatus box(*test.dialog, QStringLiteral("程式下載中 5/"), [&] {
            QMessageBox message(QMessageBox::Information, QStringLiteral("held"), QStringLiteral("held"));
            QTimer::singleShot(2000, &message, &QMessageBox::accept);
            message.exec();
        });
        test.Download();
        QTRY_COMPARE(test.New(), kProgramStart + kProgram + "SAVE P\r\n");
        QCOMPARE(test.peer.ReadRecord(QStringLiteral("program.bin")), kProgram);
    }

    // A box held open in the middle of a dialogue changes nothing of it:
    // against each way the drive may answer, the same bytes reach the drive
    // and the dialogue ends the same way, box or no box.
    void aBoxHeldOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("dialogue");
        QTest::addColumn<QStringList>("faults");
        for (const char* dialogue : {"program", "firmware", "compare"}) {
            QTest::addRow("%s", dialogue) << dialogue << QStringList();
            QTest::addRow("%s, answers in pieces", dialogue) << dialogue << QStringList{"--fault", "pieces"};
            QTest::addRow("%s, answers late", dialogue) << dialogue << QStringList{"--fault", "late=200"};
        }
    }
    void aBoxHeldOpenChangesNothing()
    {
        QFETCH(QString, dialogue);
        QFETCH(QStringList, faults);
        const Left plain = RunHoldingABox(dialogue, faults, false);
        const Left held = RunHoldingABox(dialogue, faults, true);
        QVERIFY(held.boxShown);
        QVERIFY(!plain.bytes.isEmpty());
        QCOMPARE(held.bytes, plain.bytes);
        QCOMPARE(held.ending, plain.ending);
    }

    // The system gives no thread for the dialogues: the download does not
    // start, says why, sends nothing and leaves nothing locked; once it can,
    // it goes.
    void aDialogueWithoutAThreadDoesNotStart()
    {
        Downloads test;
        {
            const NoNewThreads none;
            test.Download();
        }
        QVERIFY2(test.Status().startsWith(QStringLiteral("沒有開始：系統無法啟動它的執行緒（")), qPrintable(test.Status()));
        test.VerifyUnlocked();
        test.dialog->SendCommand(QStringLiteral("?VER\r\n"));  // a barrier
        QTRY_COMPARE(test.New(), QByteArray("?VER\r\n"));
        test.Download();
        QTRY_VERIFY(test.New().endsWith("SAVE P\r\n"));
    }

    void aSecondDialogueDoesNotStartDuringOne()
    {
        Downloads test;
        WhenStatus second(*test.dialog, QStringLiteral("程式下載中 5/"), [&] {
            test.dialog->DownloadProgram();
            test.dialog->DownloadParameters();
        });
        test.Download();
        QCOMPARE(test.shell.requests.size(), 1);
        QTRY_COMPARE(test.New(), kProgramStart + kProgram + "SAVE P\r\n");
    }

    // A file that cannot be read ends a transfer before its first byte.
    void unreadableFilesSendNothing_data()
    {
        QTest::addColumn<bool>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("program: a folder") << true << "folder";
        QTest::newRow("program: removed") << true << "removed.txt";
        QTest::newRow("parameters: a folder") << false << "folder";
    }
    void unreadableFilesSendNothing()
    {
        QFETCH(bool, program);
        QFETCH(QString, name);
        Downloads test;
        QVERIFY(QDir(test.folder.path()).mkdir(QStringLiteral("folder")));
        test.shell.chosenFile = test.folder.filePath(name);
        if (program)
            test.Download();
        else
            Control<QPushButton>(test.Page(), ids::motion::kDownloadParameters)->click();
        WaitForDialogues(*test.dialog);
        QCOMPARE(test.shell.messages.size(), 1);
        QVERIFY(test.shell.messages[0].startsWith(test.shell.chosenFile));
        QCOMPARE(test.Status(), QStringLiteral("檔案無法讀取，沒有下載"));
        test.dialog->SendCommand(QStringLiteral("?VER\r\n"));
        QTRY_COMPARE(test.New(), QByteArray("?VER\r\n"));
    }

    // A named pipe or a device chosen as a transfer's file is not opened: a
    // pipe would hold the window in its open or its reading for as long as
    // its writer lives, a device like /dev/zero would never end. The user is
    // told what the path is, and what the pipe holds stays in it.
    void filesThatAreNoRegularFilesAreNotOpened_data()
    {
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        const QString pipe = QStringLiteral("是具名管道，不是一般檔案");
        QTest::newRow("program: a named pipe") << "program" << "fifo" << pipe;
        QTest::newRow("parameters: a named pipe") << "parameters" << "fifo" << pipe;
        QTest::newRow("compare: a named pipe") << "compare" << "fifo" << pipe;
        QTest::newRow("program: a device") << "program" << "/dev/null" << "是裝置，不是一般檔案";
        QTest::newRow("parameters: a link to a device")
            << "parameters" << "to-null" << "是指向 /dev/null 的連結，那是裝置，不是一般檔案";
    }
    void filesThatAreNoRegularFilesAreNotOpened()
    {
        QFETCH(QString, transfer);
        QFETCH(QString, name);
        QFETCH(QString, says);
        Downloads test;
        const QString fifo = test.folder.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // A writer that stays: whatever opened the pipe to read it whole would wait for its end.
        const int pipe = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(pipe >= 0);
        const auto closePipe = qScopeGuard([pipe] { ::close(pipe); });
        const QByteArray inPipe = "{\r\nPN10=1500\r\n}\r\n";
        QCOMPARE(::write(pipe, inPipe.constData(), inPipe.size()), ssize_t(inPipe.size()));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), test.folder.filePath(QStringLiteral("to-null"))));
        test.shell.chosenFile = name.startsWith(u'/') ? name : test.folder.filePath(name);

        if (transfer == QLatin1String("program"))
            test.Download();
        else if (transfer == QLatin1String("parameters"))
            Control<QPushButton>(test.Page(), ids::motion::kDownloadParameters)->click();
        else
            test.dialog->findChild<QAction*>(QStringLiteral("32901"))->trigger();
        WaitForDialogues(*test.dialog);
        QCOMPARE(test.shell.messages, QStringList{test.shell.chosenFile + u'\n' + says});
        QCOMPARE(test.Status(), QStringLiteral("檔案無法讀取，沒有下載"));
        QByteArray left(64, '\0');
        QCOMPARE(::read(pipe, left.data(), left.size()), ssize_t(inPipe.size()));
        QCOMPARE(left.left(inPipe.size()), inPipe);
        test.dialog->SendCommand(QStringLiteral("?VER\r\n"));
        QTRY_COMPARE(test.New(), QByteArray("?VER\r\n"));
    }

    // A program file that would leave the drive with an empty program, or
    // that is no program at all, ends the download before its first byte.
    void programFilesThatWouldEraseTheProgramAreRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        QByteArray noise(600, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 256);
        QTest::newRow("empty") << QByteArray() << "空的";
        QTest::newRow("blank lines only") << QByteArray("\r\n  \r\n\t\n") << "空的";
        QTest::newRow("NUL bytes") << QByteArray("MA 100\r\nMA\0 200\r\n", 17) << "第 2 行";
        QTest::newRow("random bytes") << noise << "不是文字檔";
    }
    void programFilesThatWouldEraseTheProgramAreRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        Downloads test;
        QFile program(test.shell.chosenFile);
        QVERIFY(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
        program.write(file);
        program.close();
        test.Download();
        QCOMPARE(test.shell.messages.size(), 1);
        QVERIFY2(test.shell.messages[0].contains(says), qPrintable(test.shell.messages[0]));
        QCOMPARE(test.Status(), QStringLiteral("不是可下載的程式檔，沒有下載"));
        test.dialog->SendCommand(QStringLiteral("?VER\r\n"));
        QTRY_COMPARE(test.New(), QByteArray("?VER\r\n"));
    }

    // "清除" during a dialogue empties the view, not the bytes the dialogue
    // waits in: the drive's confirmation in two pieces, the view cleared
    // between them, still confirms the download.
    void clearingTheViewLeavesTheDialoguesAnswer()
    {
        TerminalFixture test;
        FakeShell shell;
        QTemporaryDir folder;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("parameters.txt"), "{\r\nPN10=1500\r\n}\r\n");
        test.peer.SetResponder([](const QByteArray& piece) -> QByteArray {
            if (piece.contains("DLC\r\n"))
                return "Please download the data now\r\n";
            return piece.contains("}\r\n") ? "Download Fin" : "";
        });
        bool cleared = false;
        QTimer clear;
        QObject::connect(&clear, &QTimer::timeout, [&] {
            if (cleared || !test.dialog->Received().Contains("Download Fin"))
                return;
            cleared = true;
            test.Item<QPushButton>(kClearReceived)->click();
            QCOMPARE(test.dialog->ReceiveView().toPlainText(), QString());
            QVERIFY(test.peer.Send("ished\r\n"));
        });
        clear.start(5);
        test.dialog->DownloadParameters();
        WaitForDialogues(*test.dialog);
        QVERIFY(cleared);
        QCOMPARE(test.Item<QLabel>(kStatus)->text(), QStringLiteral("參數下載完成"));
        QTRY_COMPARE(test.peer.Received(), QByteArray("DLC\r\n{\r\nPN10=1500\r\n}\r\nSAVE C\r\n"));
    }

    // After a parameter download the page shows what the drive now holds:
    // its settings, written back, must not undo the download.
    void aParameterDownloadIsReadBack()
    {
        Downloads test;
        QFile file(test.shell.chosenFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\r\nPN10=1500\r\n}\r\n");
        file.close();
        Control<QPushButton>(test.Page(), ids::motion::kDownloadParameters)->click();
        WaitForDialogues(*test.dialog);
        QCOMPARE(test.Status(), QStringLiteral("參數下載完成"));
        QTRY_COMPARE(Control<QLineEdit>(test.Page(), ids::motion::kMoveSpeed)->text(), QStringLiteral("1500"));
        QCOMPARE(test.New(), QByteArray("DLC\r\n{\r\nPN10=1500\r\n}\r\nSAVE C\r\nULC\r\n"));
    }

    // Unplugged in the middle of a program with reconnection on: once the
    // port is back, the status line still says what the drive was left
    // with, the session log has it, and the page asks the drive again.
    void aReconnectionKeepsTheInterruptedEnding()
    {
        Downloads test;
        test.Item<QCheckBox>(kAutoReconnect)->setChecked(true);
        test.shell.chosenFile = test.folder.filePath(QStringLiteral("session.log"));
        test.dialog->findChild<QAction*>(QString::number(SessionLogControl::kStartCommand))->trigger();
        test.shell.chosenFile = test.folder.filePath(QStringLiteral("program.txt"));
        qsizetype atReplug = -1;
        WhenStatus unplug(*test.dialog, QStringLiteral("程式下載中 8/"), [&] {
            QVERIFY(test.peer.Command(QStringLiteral("unplug")));
            atReplug = test.Received().size();
        });
        test.Download();
        const QString ending = test.Status();
        const int lines = WholeProgramLines(test.Received().mid(test.before));
        QCOMPARE(ending, QStringLiteral("COM1 已斷線：程式只送出 %1/40 行，沒有存檔").arg(lines));
        QVERIFY(test.peer.Command(QStringLiteral("plug")));
        QTRY_COMPARE(test.Status(), QStringLiteral("COM1 已重新連線（%1）").arg(ending));
        QTRY_COMPARE(test.Received().mid(atReplug), QByteArray("ULC\r\n"));
        QVERIFY(QString::fromUtf8(ReadTestFile(test.folder.filePath(QStringLiteral("session.log")))).contains(QStringLiteral(" ** ") + ending));
    }

    // With AutoSend outrunning a slow line, nothing piles up behind it: a
    // page's command gets through within a second.
    void aCommandGetsPastAutoSendOnASlowLine()
    {
        Downloads test{{QStringLiteral("--baud"), QStringLiteral("9600")}};
        test.Item<QLineEdit>(kAutoSendPeriod)->setText(QStringLiteral("10"));
        test.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("AUTOSEND TEXT OF A FEW WORDS"));
        test.Item<QCheckBox>(kAutoSend)->click();
        QTest::qWait(3000);  // time for a backlog to build, were there one
        QElapsedTimer clock;
        clock.start();
        Control<QPushButton>(test.Page(), ids::motion::kStop)->click();
        QTRY_VERIFY_WITH_TIMEOUT(test.New().contains("STOP\r\n"), 10000);
        const qint64 elapsed = clock.elapsed();
        test.Item<QCheckBox>(kAutoSend)->click();
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("STOP arrived after %1 ms").arg(elapsed)));
        // What was counted as sent went out: the drive is at most a text or two behind.
        const int counted = test.Item<QLabel>(kSentCount)->text().mid(QStringLiteral("已發送 : ").size()).toInt();
        QVERIFY2(counted - test.New().size() < 200, qPrintable(QStringLiteral("%1 counted, %2 received").arg(counted).arg(test.New().size())));
    }
};

KORVANT_TEST_MAIN(TestWindowDialogues)
#include "tst_window_dialogues.moc"
