#include "pages/CDlgFwUpgrade.h"
#include "platform/ComboList.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPortBase.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <mutex>

namespace {

// An Intel-HEX record: its bytes (count, address, type, data) and checksum.
QByteArray HexRecord(QByteArray bytes)
{
    // The caller passes two address bytes, the type and the data, so the data count is the size
    // less 3: 19 bytes give 16, written as 10 in hex.
    bytes.prepend(char(bytes.size() - 3));
    // The checksum makes all bytes of a record, itself included, add up to 0 modulo 256. For the
    // first line of HexFile the sum is 0x10 + 0x78 = 0x88, so the checksum is 0x78. quint8 drops
    // the overflow.
    quint8 sum = 0;
    for (char byte : bytes)
        sum += quint8(byte);
    bytes.append(char(-sum));
    return ":" + bytes.toHex().toUpper() + "\r\n";
}

// Builds `lines` data records of 16 bytes each and an end record, so the file has lines + 1 lines.
// Addresses rise by 16, four hex digits wide. A data line is always 45 characters: the colon, 42
// digits for 21 bytes, CR and LF. Other tests calculate with that length.
QByteArray HexFile(int lines)
{
    QByteArray hex;
    for (int line = 0; line < lines; ++line)
        hex += HexRecord(QByteArray::fromHex(QByteArray::number(line * 16, 16).rightJustified(4, '0') +
                                             "00000102030405060708090A0B0C0D0E0F"));
    return hex + ":00000001FF\r\n";
}

// Asks the device itself through a second handle. Terminal settings belong to the device and not
// to the handle, so this shows the speed the program really set, whatever its lists display.
speed_t DeviceSpeed(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::close(fd);
    return cfgetospeed(&settings);
}

// The labels a dialog shows, in order, watched while it runs.
struct LabelWatch {
    QStringList shown;
    // Declared after `shown` and therefore destroyed first, so no timeout can reach the list once
    // it is gone.
    QTimer timer;
    explicit LabelWatch(const std::function<QString()>& text)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, text] {
            const QString now = text();
            // Notes a text only when it differs from the last one, so the result is the order of
            // the labels and not one entry per look.
            if (!now.isEmpty() && (shown.isEmpty() || shown.constLast() != now))
                shown << now;
        });
        timer.start(5);
    }
};

// Starts the box and waits until it has ended, as the user would.
void RunToTheEnd(CDlgFwUpgrade& update)
{
    QSignalSpy finished(&update, &QDialog::finished);
    update.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
}

}  // namespace

class TestFirmwareUpdate : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString m_hexPath;
    QByteArray m_hex;

    // Runs the dialog on the closed port of `dialog`, watching its status label.
    QStringList RunUpdate(CPELRIXDlg& dialog, int finishWaitMs = CDlgFwUpgrade::kFinishWaitMs)
    {
        Control<QPushButton>(&dialog, ids::mainwin::kOpenClose)->click();  // the port is closed when the update starts
        CDlgFwUpgrade update(&dialog, &dialog, finishWaitMs);
        LabelWatch labels([&] { return Control<QLabel>(&update, ids::firmware::kStatus)->text(); });
        RunToTheEnd(update);
        return labels.shown;
    }

private slots:
    // Qt calls this once before the first test. The file stays on disk for all of them, and m_hex
    // keeps the same bytes for comparison.
    void initTestCase()
    {
        m_hex = HexFile(60);
        m_hexPath = m_folder.filePath(QStringLiteral("firmware.hex"));
        QFile file(m_hexPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_hex);
    }

    void drivesLoaderGetsTheFileAndTheUserIsAskedToReboot()
    {
        DriveFixture fixture(QStringList{QStringLiteral("--loader")});
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        const QStringList labels = RunUpdate(*fixture.dialog);

        QCOMPARE(shell.requests[0].filter, QStringLiteral("FW File(*.hex)|*.hex||"));
        // The full conversation from the program's side: an empty line to call the loader, two
        // confirmations, then the file byte for byte.
        QCOMPARE(fixture.peer.ReadRecord(QStringLiteral("received.bin")), "\r\nY\r\nY\r\n" + m_hex);
        QCOMPARE(fixture.peer.ReadRecord(QStringLiteral("firmware.hex")), m_hex);
        QCOMPARE(labels, (QStringList{"等待驅動器回應", "驅動器韌體上傳中", "驅動器韌體上傳完成"}));
        QCOMPARE(shell.messages, QStringList{QStringLiteral("請重新開機")});
        // The port stays open at 38400 baud with XON/XOFF, and the COM group says so.
        QVERIFY(fixture.dialog->SerialPort().IsOpen());
        QCOMPARE(DeviceSpeed(fixture.peer.SlavePath()), speed_t(B38400));
        QCOMPARE(Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->text(), QStringLiteral("關閉"));
        QCOMPARE(Control<ComboList>(fixture.dialog.get(), ids::mainwin::kBaudList)->currentText(),
                 QStringLiteral("38400"));
        QCOMPARE(Control<ComboList>(fixture.dialog.get(), ids::mainwin::kFlowList)->currentIndex(), 1);
        QVERIFY(!Control(fixture.dialog.get(), ids::mainwin::kBaudList)->isEnabled());
        QVERIFY(Control(fixture.dialog.get(), ids::mainwin::kSend)->isEnabled());
        QCOMPARE(Control<QLabel>(fixture.dialog.get(), ids::mainwin::kStatus)->text(), QStringLiteral("驅動器韌體上傳完成"));
    }

    void progressCountsTheLinesSent()
    {
        DriveFixture fixture(QStringList{QStringLiteral("--loader")});
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->click();
        CDlgFwUpgrade update(fixture.dialog.get(), fixture.dialog.get());
        auto* progress = update.findChild<QProgressBar*>();
        RunToTheEnd(update);
        QCOMPARE(progress->maximum(), 61);
        QCOMPARE(progress->value(), 61);
    }

    // Plays the loader by hand to time the two confirmations. The first Y gets no answer, so the
    // dialog has to repeat it; only the second brings the prompt for the download.
    void confirmationsComeAbout100MillisecondsApart()
    {
        TerminalFixture fixture;
        std::mutex lock;
        QList<qint64> yesTimes;
        QElapsedTimer clock;
        clock.start();
        fixture.peer.SetResponder([&](const QByteArray& piece) -> QByteArray {
            if (piece == "\r\n")
                return "Enter Y/N please\r\n";
            if (piece == "Y\r\n") {
                // The responder and the test body share yesTimes, so both take this lock before
                // touching it.
                const std::lock_guard guard(lock);
                yesTimes << clock.elapsed();
                return yesTimes.size() == 2 ? "Please download the program\r\n" : "";
            }
            if (piece.contains(":00000001FF"))
                return "Download finished\r\n";
            return {};
        });
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        RunUpdate(*fixture.dialog);
        const std::lock_guard guard(lock);
        QCOMPARE(yesTimes.size(), 2);
        // The lower bound is close to 100 ms because a quicker repeat would be an error; the upper
        // one leaves room for a busy machine.
        QVERIFY2(yesTimes[1] - yesTimes[0] >= 90 && yesTimes[1] - yesTimes[0] < 400,
                 qPrintable(QString::number(yesTimes[1] - yesTimes[0])));
        QCOMPARE(fixture.peer.Received(), "\r\nY\r\nY\r\n" + m_hex);
    }

    // Without a drive: an empty line every step, about every 300 ms, and the
    // port reopened at steps 1, 22 and 43, which empties what it received.
    void withoutADriveItKeepsCallingAndReopens()
    {
        TerminalFixture fixture;
        std::mutex lock;
        QList<qint64> heldAtStep;  // bytes the window held when each step's empty line arrived
        QList<qint64> stepTimes;
        QElapsedTimer clock;
        clock.start();
        CPELRIXDlg* window = fixture.dialog.get();
        fixture.peer.SetResponder([&](const QByteArray&) -> QByteArray {
            const std::lock_guard guard(lock);
            heldAtStep << window->Received().Size();
            stepTimes << clock.elapsed();
            return ".";
        });
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        Control<QPushButton>(window, ids::mainwin::kOpenClose)->click();
        CDlgFwUpgrade update(window, window);
        QTimer escape;
        QObject::connect(&escape, &QTimer::timeout, [&] {
            const std::lock_guard guard(lock);
            if (heldAtStep.size() >= 44)
                QTest::keyClick(&update, Qt::Key_Escape);
        });
        escape.start(20);
        RunToTheEnd(update);

        const std::lock_guard guard(lock);
        QVERIFY(heldAtStep.size() >= 44);
        for (int step = 1; step <= 44; ++step) {
            const qint64 expected = (step - 1) % 21;  // dots since the last reopening
            QCOMPARE(heldAtStep[step - 1], expected);
        }
        const double period = double(stepTimes[43] - stepTimes[0]) / 43;
        QVERIFY2(period > 250 && period < 450, qPrintable(QString::number(period)));
        QVERIFY(fixture.peer.Received().startsWith(QByteArray("\r\n").repeated(44)));
    }

    // No file is set in the fake shell, which stands for a cancelled choice. The port was closed
    // before and must stay so, with not a byte sent.
    void cancelledChoiceEndsAtOnceWithThePortClosed()
    {
        TerminalFixture fixture;
        FakeShell shell;
        RunUpdate(*fixture.dialog);
        QVERIFY(!fixture.dialog->SerialPort().IsOpen());
        QVERIFY(fixture.peer.Received().isEmpty());
    }

    void portThatCannotBeOpenedClosesTheDialog()
    {
        // The port is reached through a link that goes away with the device:
        // the pseudo-terminal's own number may be handed to another process
        // as soon as it is free, and this test must not open that one.
        QTemporaryDir devices;
        const QString link = devices.filePath(QStringLiteral("ttyUSB0"));
        auto peer = std::make_unique<PtyPeer>();
        QVERIFY(QFile::link(peer->SlavePath(), link));
        auto dialog = MainWindowOn(link);
        Control<QPushButton>(dialog.get(), ids::mainwin::kOpenClose)->click();
        peer.reset();  // the device is gone
        QVERIFY(QFile::remove(link));
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        CDlgFwUpgrade update(dialog.get(), dialog.get());
        QElapsedTimer clock;
        clock.start();
        RunToTheEnd(update);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(Control<QLabel>(dialog.get(), ids::mainwin::kStatus)->text(), QStringLiteral("開啟失敗"));
        QVERIFY(Control(dialog.get(), ids::mainwin::kStatus)->toolTip().contains(link));  // why: no such device
    }

    // A file that is not Intel HEX never reaches the drive: it is refused
    // before the port is even opened, and the user is told which line is bad.
    void badFirmwareFilesAreRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        QByteArray badChecksum = HexFile(5);
        const qsizetype lastDigit = 2 * 45 + 42;  // of line 3's checksum: 43 characters and CR LF a line
        // Puts in another valid digit, so that the checksum is the only thing wrong with the line.
        badChecksum[lastDigit] = badChecksum[lastDigit] == '0' ? '1' : '0';
        QTest::newRow("bad checksum on line 3") << badChecksum << "第 3 行：檢查碼錯誤";
        QTest::newRow("no end record") << HexFile(3).replace(":00000001FF\r\n", "") << "結束記錄";
        QTest::newRow("a program, not HEX") << QByteArray("MA 100\r\nMR 5\r\n") << "第 1 行";
        // The literal is split because the E would otherwise be read as part of the hex escape.
        // The length is given because the data contains zero bytes, at which a plain conversion
        // would stop.
        QTest::newRow("binary") << QByteArray("\x7F""ELF\x02\x01\x00\x00", 8) << "第 1 行";
    }
    void badFirmwareFilesAreRefusedBeforeAnythingIsSent()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        DriveFixture fixture(QStringList{QStringLiteral("--loader")});
        const QString path = m_folder.filePath(QStringLiteral("bad.hex"));
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(file);
        bad.close();
        FakeShell shell;
        shell.chosenFile = path;
        QElapsedTimer clock;
        clock.start();
        RunUpdate(*fixture.dialog);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY2(shell.messages[0].contains(says), qPrintable(shell.messages[0]));
        QVERIFY(!fixture.dialog->SerialPort().IsOpen());
        QCOMPARE(Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->text(), QStringLiteral("開啟"));
        fixture.dialog->OnOpenClose();  // a barrier: opening asks nothing on the Modbus page, so nothing at all arrives
        QTest::qWait(200);
        QVERIFY(fixture.peer.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    // The drive's last answer may take 20 minutes; the user need not wait
    // for it. The drive is left in its loader, and the user is told so, and
    // that the whole file had gone out.
    void cancellingTheFinishWait_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("cancel button") << false;
    }
    void cancellingTheFinishWait()
    {
        QFETCH(bool, escape);
        DriveFixture fixture(QStringList{QStringLiteral("--loader"), QStringLiteral("--never-finish")});
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->click();
        CDlgFwUpgrade update(fixture.dialog.get(), fixture.dialog.get());
        auto* progress = update.findChild<QProgressBar*>();
        QTimer cancel;
        QElapsedTimer clock;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (progress->value() < 61 || clock.isValid())
                return;
            clock.start();
            if (escape)
                QTest::keyClick(&update, Qt::Key_Escape);
            else
                Control<QPushButton>(&update, ids::firmware::kCancel)->click();
        });
        cancel.start(20);
        RunToTheEnd(update);
        QVERIFY(clock.isValid());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY(shell.messages[0].contains(QStringLiteral("驅動器仍在載入程式中等待")));
        QVERIFY2(shell.messages[0].contains(QStringLiteral("韌體檔已全部送出，驅動器沒有確認完成")), qPrintable(shell.messages[0]));
        QCOMPARE(Control<QLabel>(fixture.dialog.get(), ids::mainwin::kStatus)->text(),
                 QStringLiteral("已取消：韌體檔已全部送出，驅動器沒有確認"));
        QVERIFY(fixture.dialog->SerialPort().IsOpen());
        QCOMPARE(Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->text(), QStringLiteral("關閉"));
    }

    void hangUpDuringTheTransfer()
    {
        DriveFixture fixture(QStringList{QStringLiteral("--loader"), QStringLiteral("--fault"), QStringLiteral("hangup-after-lines=10")});
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        RunUpdate(*fixture.dialog);
        QCOMPARE(Control<QLabel>(fixture.dialog.get(), ids::mainwin::kStatus)->text(), QStringLiteral("COM1 已斷線：韌體只送出 10/61 行"));
        QVERIFY(!fixture.dialog->SerialPort().IsOpen());
        QCOMPARE(Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->text(), QStringLiteral("開啟"));
        QVERIFY(Control(fixture.dialog.get(), ids::mainwin::kPortList)->isEnabled());
        QCOMPARE(fixture.peer.ReadRecord(QStringLiteral("received.bin")), "\r\nY\r\nY\r\n" + m_hex.left(10 * 45));
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY(shell.messages[0].contains(QStringLiteral("連線中斷，韌體沒有傳完")));
        QVERIFY(fixture.peer.Command(QStringLiteral("plug")));
        Control<QPushButton>(fixture.dialog.get(), ids::mainwin::kOpenClose)->click();
        QCOMPARE(Control<QLabel>(fixture.dialog.get(), ids::mainwin::kStatus)->text(), QStringLiteral("COM1 已開啟"));
    }

    void unconfirmedTransferIsReportedAsFailed()
    {
        DriveFixture fixture(QStringList{QStringLiteral("--loader"), QStringLiteral("--never-finish")});
        FakeShell shell;
        shell.chosenFile = m_hexPath;
        // Shortens the wait for the final answer to 1000 ms in place of the default, so the
        // timeout itself is reached within the test.
        const QStringList labels = RunUpdate(*fixture.dialog, 1000);
        QCOMPARE(labels, (QStringList{"等待驅動器回應", "驅動器韌體上傳中", "驅動器韌體上傳失敗"}));
        // No reboot: the drive still waits in its loader for another try.
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY(shell.messages[0].contains(QStringLiteral("驅動器仍在載入程式中等待")));
    }
};

KORVANT_TEST_MAIN(TestFirmwareUpdate)
#include "tst_firmware_update.moc"
