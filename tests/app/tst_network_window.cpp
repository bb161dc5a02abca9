// The main window on drives behind the network: a port mapped to a server's
// address opens, downloads and comes back as a local one does; an open that
// waits for its server keeps the window working; the network ports dialog
// keeps its list between runs.
#include "core/Dialogue.h"
#include "app/CEditStrHex.h"
#include "app/CModbusMasterDlg.h"
#include "app/CNetworkPortsDlg.h"
#include "app/NetworkPortStore.h"
#include "pages/CDlgTab4.h"
#include "platform/TabControl.h"
#include "platform/ComboList.h"
#include "resources/ControlIds.h"
#include "serial/NetworkOptions.h"

#include "DriveFiles.h"
#include "FakeShell.h"
#include "ScriptedServer.h"
#include "Ser2net.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace ids::mainwin;

namespace {

// Runs the main window against ser2net in front of a virtual drive, against a scripted server that
// misbehaves on cue, and against a host that does not answer. A test that needs its own mapping
// replaces PortMap::Current() before it builds the window, then works the real buttons and menu
// entries. WaitForDialogues takes a started conversation to its end, after which the status line,
// its tooltip and the bytes the drive recorded are compared. The port map and the connect timeout
// are shared by the whole process, so a value set by one test would reach the next unless it is
// set again.
const QByteArray kProgram = Lines("MA %d00", 40);
// What the drive receives ahead of the first program line in a download; the killed-server test
// cuts this many bytes off before it compares the rest with kProgram.
const QByteArray kProgramStart = "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n";

QString Status(const CPELRIXDlg& window)
{
    return Control<QLabel>(&window, kStatus)->text();
}

// The window with COM1 on a virtual drive behind ser2net (RFC 2217).
struct BehindServer {
    // The order of these members matters: the server is built from the drive's path and the window
    // from the server's address. Destruction runs the other way, so the window goes while its
    // server and drive still exist.
    VirtualDrive drive;
    Ser2net server{{drive.SlavePath()}};
    std::unique_ptr<CPELRIXDlg> dialog;

    explicit BehindServer(int tab) : dialog(MainWindowOn(server.Rfc2217Address(0), tab)) {}
    QByteArray Received() const { return drive.ReadRecord(QStringLiteral("received.bin")); }
};

// Adds COM`number` at `address` in the network ports dialog, closed with "確定".
void AddNetworkPort(CPELRIXDlg& window, int number, const QString& address)
{
    // Queued before the menu entry is triggered, because trigger() does not return until the
    // dialog is closed; the dialog's own event loop then runs this. The captured references stay
    // valid for the same reason.
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<CNetworkPortsDlg*>();
        QVERIFY(dialog);
        dialog->findChild<QSpinBox*>(QStringLiteral("networkPortNumber"))->setValue(number);
        dialog->findChild<QLineEdit*>(QStringLiteral("networkPortAddress"))->setText(address);
        dialog->findChild<QPushButton*>(QStringLiteral("networkPortAdd"))->click();
        dialog->accept();
    });
    window.findChild<QAction*>(QStringLiteral("32932"))->trigger();
}

}  // namespace

// Qt Test calls these slots in the order declared. A slot ending in _data supplies the rows for
// the slot of the same name, and init() runs before each row as well as before each plain test.
class TestNetworkWindow : public QObject {
    Q_OBJECT

private slots:
    // Two tests change the timeout, one to 1 second directly and one to 9 seconds through the
    // dialog. Without this reset the tests after them would run with that value.
    void init() { network::SetConnectTimeout(network::kDefaultConnectTimeout); }

    void opensAndSaysWhatTheServerDidNotConfirm()
    {
        BehindServer test(4);
        // A signal the server leaves unconfirmed does not fail the open: the port counts as open
        // and the status line names what is uncertain.
        QCOMPARE(Status(*test.dialog), QStringLiteral("COM1 已開啟（伺服器沒有確認：DTR、RTS）"));
        auto* ports = Control<ComboList>(test.dialog.get(), kPortList);
        QCOMPARE(ports->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), test.server.Rfc2217Address(0));
    }

    // The firmware loader's settings on the same connection: the window stays
    // open on it, and the terminal has them.
    void loaderSettingsSwitchInPlace()
    {
        BehindServer test(4);
        Session& session = test.dialog->DriveSession();
        // Kept to compare after the change of settings: the same value then shows that the
        // connection was kept, where closing and opening again would also have ended at 38400
        // baud.
        const std::uint64_t opening = session.Opening();
        QVERIFY(test.dialog->StartDialogue(DialogueKind::PortOpening, [&session](DialogueHost& host) {
            Dialogue dialogue(session, host);
            return dialogue.Reopen(38400) ? DialogueEnding::Confirmed : dialogue.Stopped();
        }));
        WaitForDialogues(*test.dialog);
        QCOMPARE(session.Opening(), opening);
        // Unlike after the first open, the line carries no note on DTR and RTS here.
        QCOMPARE(Status(*test.dialog), QStringLiteral("COM1 已開啟"));
        QVERIFY(Control(test.dialog.get(), kSend)->isEnabled());
        termios settings{};
        // Terminal settings belong to the device, not to a descriptor, so a second open of the
        // slave reads what the server has set on it. O_NOCTTY keeps the terminal from becoming
        // this process's controlling one, and O_NONBLOCK keeps the open from waiting for a
        // carrier.
        const int fd = ::open(QFile::encodeName(test.drive.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ::tcgetattr(fd, &settings);
        ::close(fd);
        QCOMPARE(cfgetospeed(&settings), speed_t(B38400));
        // Masked with both bits and compared with both, so software flow control must be on in
        // each direction; one bit alone fails.
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    }

    // ser2net killed in the middle of a program download: the ending says
    // the port was lost and how far the file got, no SAVE P goes out, and
    // with reconnection on the port comes back with the server.
    void serverKilledMidDownloadComesBack()
    {
        BehindServer test(0);
        FakeShell shell;
        QTemporaryDir folder;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), kProgram);
        QWidget* page = test.dialog->findChild<QWidget*>(QStringLiteral("104"));
        // The page on tab 0 asks the drive with ULC once the port is open. Waiting for that keeps
        // it out of the bytes counted from `before` on, which must begin with the download itself.
        QTRY_VERIFY(test.Received().endsWith("ULC\r\n"));
        const qsizetype before = test.Received().size();
        Control<QCheckBox>(test.dialog.get(), kAutoReconnect)->setChecked(true);
        // Set up before the click so that the progress text cannot pass unseen. At a count of 8
        // the download has begun and is not finished, which is where the server has to die.
        WhenStatus kill(*test.dialog, QStringLiteral("程式下載中 8/"), [&] { test.server.Kill(); });
        Control<QPushButton>(page, ids::motion::kDownloadProgram)->click();
        WaitForDialogues(*test.dialog);
        const QString ending = Status(*test.dialog);
        QVERIFY2(ending.startsWith(QStringLiteral("COM1 已斷線：程式只送出 ")), qPrintable(ending));
        const QByteArray sent = test.Received().mid(before);
        // The bytes must be the whole opening sequence and then an unbroken start of the program.
        // If the first 8 lines arrived, the remainder is those 8 lines and passes; a skipped or
        // repeated line, or a SAVE P after them, fails. An empty remainder would pass too, since
        // every array starts with the empty one.
        QVERIFY(sent.startsWith(kProgramStart) && kProgram.startsWith(sent.mid(kProgramStart.size())));
        QCOMPARE(Control<QPushButton>(test.dialog.get(), kOpenClose)->text(), QStringLiteral("開啟"));

        // Nothing is clicked from here on: the window has to find the returned server by itself.
        // The expected text wraps the earlier ending in the reconnection message, so the user can
        // still read how far the file got.
        QVERIFY(test.server.Start());
        QTRY_COMPARE_WITH_TIMEOUT(Status(*test.dialog), QStringLiteral("COM1 已重新連線（%1）").arg(ending), 5000);
        // The record last ended inside the download, so a ULC at its end must be a new one, sent
        // by the page after the reconnection.
        QTRY_VERIFY(test.Received().endsWith("ULC\r\n"));
        QVERIFY(!test.Received().contains("SAVE P"));

        // Lost while idle, the status line says why in its tooltip.
        test.server.Kill();
        QTRY_COMPARE(Status(*test.dialog), QStringLiteral("COM1 已斷線"));
        QCOMPARE(Control<QLabel>(test.dialog.get(), kStatus)->toolTip(), QStringLiteral("伺服器關閉了連線"));
    }

    // A server that breaks the protocol once the port is open, or floods
    // requests and never reads the answers: the port is lost, idle or in the
    // middle of a download, and the status line's tooltip names the break.
    void brokenProtocolIsNamed_data()
    {
        QTest::addColumn<QByteArray>("misdeed");  // what the server sends once the window has sent something
        QTest::addColumn<bool>("flood");          // over and over, never reading
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("why");

        // These texts are matched as regular expressions. Their full-width brackets are ordinary
        // characters there, so just the [4-6] in the next text acts as a pattern; it allows for a
        // few bytes' difference in what was waiting when the limit struck.
        const QString notACommand =
            QStringLiteral("伺服器違反了 telnet／RFC 2217 協定（IAC 之後的位元組 7 不是命令），連線已中止");
        const QString notRead = QStringLiteral("伺服器不讀取送給它的資料（6553[4-6] 個位元組等著送出），連線已中止");
        // 0x41 is plain data and 0xff is telnet's IAC, so the 0x07 after it stands where a command
        // belongs; it is the byte 7 the message names.
        QTest::newRow("idle, byte after IAC") << QByteArray::fromHex("41ff07") << false << false << notACommand;
        // WONT and then WILL for option 0. Each reverses the one before, so repeating the pair
        // keeps calling for answers, and these pile up at the window because the server does not
        // read them.
        QTest::newRow("idle, answers not read") << QByteArray::fromHex("fffc00fffb00") << true << false << notRead;
        QTest::newRow("download, byte after IAC") << QByteArray::fromHex("41ff07") << false << true << notACommand;
        // IAC SB opens a subnegotiation for option 44, the RFC 2217 one, and no IAC SE follows.
        // The script returns after this write and the connection closes with the subnegotiation
        // still open.
        QTest::newRow("download, subnegotiation closed unended")
            << QByteArray::fromHex("fffa2c6500") << false << true
            << QStringLiteral("伺服器違反了 telnet／RFC 2217 協定（子協商還沒結束就關閉了連線），連線已中止");
    }
    void brokenProtocolIsNamed()
    {
        QFETCH(QByteArray, misdeed);
        QFETCH(bool, flood);
        QFETCH(bool, download);
        QFETCH(QString, why);
        // Two rounds of requests are agreed to first, so the port opens normally and the fault
        // strikes a working connection.
        ScriptedServer server([&](ScriptedServer& server, int connection) {
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            const QByteArray trigger = download ? "MD=5\r\n" : "PING\r\n";
            // Pieces are gathered because the trigger may be split between two reads, such as "MD"
            // and "=5\r\n". The check on Stopping() lets the script end if the trigger does not
            // come.
            for (QByteArray got; !server.Stopping() && !got.contains(trigger);)
                got += server.Read(connection, 100);
            if (flood)
                server.Flood(connection, misdeed.repeated(10000), false);
            else
                ScriptedServer::Write(connection, misdeed);
        });
        // Tab 4 is shown because the page on tab 0 would send its own ULC on opening, as the test
        // above waits for, and this server has no answer to it.
        std::unique_ptr<CPELRIXDlg> dialog = MainWindowOn(server.Address(), 4);
        QCOMPARE(Status(*dialog), QStringLiteral("COM1 已開啟"));
        FakeShell shell;
        QTemporaryDir folder;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), kProgram);
        if (download) {
            // The motion page is not the one shown, but it exists, and its button takes click()
            // all the same.
            QWidget* page = dialog->findChild<QWidget*>(QStringLiteral("104"));
            Control<QPushButton>(page, ids::motion::kDownloadProgram)->click();
            WaitForDialogues(*dialog);
        } else {
            Control<CEditStrHex>(dialog.get(), kSendBox)->SetWindowText(QStringLiteral("PING"));
            Control<QPushButton>(dialog.get(), kSend)->click();
        }
        // The idle rows start no conversation to wait for, so the end is read from the button: it
        // offers to open again once the port is lost.
        QTRY_COMPARE_WITH_TIMEOUT(Control<QPushButton>(dialog.get(), kOpenClose)->text(), QStringLiteral("開啟"),
                                  10000);
        QCOMPARE(Status(*dialog), QStringLiteral("COM1 已斷線"));
        const QString tooltip = Control<QLabel>(dialog.get(), kStatus)->toolTip();
        QVERIFY2(QRegularExpression(QLatin1Char('^') + why + QLatin1Char('$')).match(tooltip).hasMatch(),
                 qPrintable(tooltip));
    }

    // A host that drops every packet: the open fails within its limit with
    // its reason, and the window works all the while, with what could send
    // or open locked and the cancel button there.
    void openWaitingForAServerKeepsTheWindowWorking()
    {
        SilentHost silent;
        network::SetConnectTimeout(std::chrono::seconds(1));
        // Set before the window is built, so the window starts with this port in its list.
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + silent.Address(), {}, nullptr);
        CPELRIXDlg window;
        window.show();
        int ticks = 0;
        bool lockedMeanwhile = true;
        QStringList saidMeanwhile;
        QTimer watch;
        // The timer fires only while the event loop turns, so the tick count itself measures
        // whether the window stayed responsive. A check that fails in one sample stays failed, and
        // each different status text is kept once.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ++ticks;
            // Once the open has ended the controls are unlocked again; sampling them then would
            // wrongly clear lockedMeanwhile.
            if (!window.Busy())
                return;  // the open has ended
            if (!saidMeanwhile.contains(Status(window)))
                saidMeanwhile << Status(window);
            lockedMeanwhile = lockedMeanwhile && !Control(&window, kOpenClose)->isEnabled() &&
                              !Control(&window, kPortList)->isEnabled() && !Control(&window, kTabs)->isEnabled() &&
                              Control(&window, kCancelDialogue)->isVisible();
        });
        watch.start(50);
        QElapsedTimer clock;
        clock.start();
        Control<QPushButton>(&window, kOpenClose)->click();
        WaitForDialogues(window);
        watch.stop();
        // The lower bound shows that the open waited out its 1 second instead of failing at once,
        // with 10 ms of slack; the upper one shows that it gave up soon after.
        QVERIFY(clock.elapsed() >= 990 && clock.elapsed() < 2500);
        // At 50 ms a tick, one second gives about 20; half of that is accepted, so that a slow
        // machine passes but a blocked window does not.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(lockedMeanwhile);
        QCOMPARE(saidMeanwhile, QStringList{QStringLiteral("COM1：正在連線到 %1…").arg(silent.Address())});
        QCOMPARE(Status(window), QStringLiteral("開啟失敗"));
        QVERIFY(Control<QLabel>(&window, kStatus)->toolTip().contains(QStringLiteral("在 1 秒內沒有回應")));
        QVERIFY(Control(&window, kOpenClose)->isEnabled() && Control(&window, kPortList)->isEnabled() &&
                Control(&window, kTabs)->isEnabled());
        QVERIFY(Control(&window, kCancelDialogue)->isHidden());

        // The cancel button gives the wait up.
        QTimer::singleShot(200, [&] { Control<QPushButton>(&window, kCancelDialogue)->click(); });
        clock.restart();
        Control<QPushButton>(&window, kOpenClose)->click();
        WaitForDialogues(window);
        // Cancel is clicked after 200 ms and the timeout would come at 1000 ms, so an end before
        // 900 ms must come from the button.
        QVERIFY(clock.elapsed() < 900);
        QVERIFY(Control<QLabel>(&window, kStatus)->toolTip().contains(QStringLiteral("已取消連線")));
        QCOMPARE(Control<QPushButton>(&window, kOpenClose)->text(), QStringLiteral("開啟"));
    }

    void networkPortsAreKeptBetweenRuns()
    {
        // The counts of 0, 2 and 1 below hold only for a list that starts empty, so whatever an
        // earlier run stored is removed before the window exists.
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korvant")).removeRecursively();
        // A port given by the settings is not one of the dialog's: the list starts at 0 entries
        // although COM1 is mapped, and COM1 is not among the saved ports either.
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=/dev/null"), {}, nullptr);
        CPELRIXDlg window;
        QAction* entry = window.findChild<QAction*>(QStringLiteral("32932"));
        QVERIFY(entry);
        // Set at the end of the queued steps. A QVERIFY that fails inside the lambda leaves just
        // the lambda, so this flag tells the test whether all of them ran.
        bool edited = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = window.findChild<CNetworkPortsDlg*>();
            QVERIFY(dialog);
            auto* number = dialog->findChild<QSpinBox*>(QStringLiteral("networkPortNumber"));
            auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("networkPortAddress"));
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("networkPortList"));
            auto* problem = dialog->findChild<QLabel*>(QStringLiteral("networkPortProblem"));
            auto click = [&](const char* name) { dialog->findChild<QPushButton*>(QLatin1String(name))->click(); };

            number->setValue(3);
            // An address without a TCP port is refused: the problem is shown and the list stays
            // empty. The next one has a port and is taken, with its scheme in capitals.
            address->setText(QStringLiteral("rfc2217://host"));
            click("networkPortAdd");
            QVERIFY(!problem->text().isEmpty());
            QCOMPARE(list->count(), 0);
            address->setText(QStringLiteral("RFC2217://10.0.0.7:4001"));
            click("networkPortAdd");
            number->setValue(4);
            address->setText(QStringLiteral("tcp://10.0.0.8:7000"));
            click("networkPortAdd");
            QCOMPARE(list->count(), 2);
            number->setValue(3);  // taken
            click("networkPortAdd");
            QVERIFY(problem->text().contains(QStringLiteral("COM3 已是")));
            // Selected, then moved to another number and address.
            list->setCurrentRow(1);
            // Selecting a row loads it into the fields. Row 1 is COM4, so the change below turns
            // COM4 into COM6 at the new address; removing row 0, COM3, then leaves COM6 alone.
            QCOMPARE(address->text(), QStringLiteral("tcp://10.0.0.8:7000"));
            number->setValue(6);
            address->setText(QStringLiteral("tcp://10.0.0.9:7001"));
            click("networkPortChange");
            list->setCurrentRow(0);
            click("networkPortRemove");
            QCOMPARE(list->count(), 1);
            dialog->findChild<QSpinBox*>(QStringLiteral("networkConnectTimeout"))->setValue(9);
            edited = true;
            dialog->accept();
        });
        entry->trigger();
        QVERIFY(edited);

        // Read back from the file, which is what the next run would start from. The checks after
        // it cover the running program: the timeout in force, the port map, and the list of the
        // window already open.
        const NetworkPortStore::Saved saved = NetworkPortStore::Load();
        QCOMPARE(saved.ports, (QMap<int, QString>{{6, QStringLiteral("tcp://10.0.0.9:7001")}}));
        QCOMPARE(saved.connectTimeoutSeconds, 9);
        QCOMPARE(network::ConnectTimeout(), std::chrono::milliseconds(9000));
        QCOMPARE(PortMap::Current().DevicePath(6), QStringLiteral("tcp://10.0.0.9:7001"));
        auto* ports = Control<ComboList>(&window, kPortList);
        QCOMPARE(ports->findText(QStringLiteral("COM6")) >= 0, true);
        QCOMPARE(ports->itemData(ports->findText(QStringLiteral("COM6")), Qt::ToolTipRole).toString(),
                 QStringLiteral("tcp://10.0.0.9:7001"));
    }

    // A port added in the network ports dialog is listed at once, also while
    // a port is open, and the port chosen stays chosen: in the COM group, on
    // the Modbus test page and in the Modbus master window.
    void addedPortsAreListedAndTheChoiceStays_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("closed, COM2 chosen") << false;
        QTest::newRow("COM1 open") << true;
    }
    void addedPortsAreListedAndTheChoiceStays()
    {
        QFETCH(bool, open);
        const auto list = [](const CPELRIXDlg& window) { return Control<ComboList>(&window, kPortList); };
        // Declared outside the branches so that whichever window is built lives to the end of the
        // test; `shown` refers to it.
        std::unique_ptr<TerminalFixture> fixture;
        std::unique_ptr<CPELRIXDlg> window;
        if (open) {
            fixture = std::make_unique<TerminalFixture>();
            QCOMPARE(Status(*fixture->dialog), QStringLiteral("COM1 已開啟"));
        } else {
            // COM2 is chosen because it is not the first entry: a list that was refilled and fell
            // back to its start would show COM1 and be caught.
            PortMap::Current() =
                PortMap::FromSettings(QStringLiteral("COM1=tcp://127.0.0.1:1;COM2=tcp://127.0.0.1:2"), {}, nullptr);
            window = std::make_unique<CPELRIXDlg>();
            list(*window)->setCurrentText(QStringLiteral("COM2"));
        }
        CPELRIXDlg& shown = open ? *fixture->dialog : *window;
        Control<TabControl>(&shown, kTabs)->setCurrentIndex(4);
        auto* page = Control<ComboList>(shown.findChild<CDlgTab4*>(QStringLiteral("107")), ids::modbus::kPortList);
        shown.findChild<QAction*>(QStringLiteral("32930"))->trigger();
        auto* master = shown.findChild<CModbusMasterDlg*>()->findChild<QComboBox*>(QStringLiteral("port"));
        // The last entry is chosen in both lists for the same reason. The choices are then kept as
        // text, since a new port may shift the indexes.
        page->setCurrentIndex(page->count() - 1);
        master->setCurrentIndex(master->count() - 1);
        const QStringList chosen{list(shown)->currentText(), page->currentText(), master->currentText()};
        const QString status = Status(shown);
        AddNetworkPort(shown, 7, QStringLiteral("tcp://127.0.0.1:7007"));
        QCOMPARE((QStringList{list(shown)->currentText(), page->currentText(), master->currentText()}), chosen);
        const int added = list(shown)->findText(QStringLiteral("COM7"));
        QVERIFY(added >= 0);
        QCOMPARE(list(shown)->itemData(added, Qt::ToolTipRole).toString(), QStringLiteral("tcp://127.0.0.1:7007"));
        QVERIFY(page->findText(QStringLiteral("COM7")) >= 0);
        QVERIFY(master->findText(QStringLiteral("COM7")) >= 0);
        if (open)
            QCOMPARE(Status(shown), status);
        // Adding a port must not unlock the list while a port is open, nor lock it while none is.
        QCOMPARE(list(shown)->isEnabled(), !open);
    }

    // The Modbus rate test on a network port: the master's line bridged to
    // it, the line settings at the server, the page's refusals as on a
    // local port.
    void modbusTestThroughTheServer()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        // COM3 leads through the server to the drive. COM5 points at a free TCP port with nothing
        // listening, which gives the refused connection at the end.
        PortMap::Current() = PortMap::FromSettings(
            QStringLiteral("COM3=%1;COM5=rfc2217://127.0.0.1:%2").arg(server.Rfc2217Address(0)).arg(FreeTcpPort()), {}, nullptr);
        CPELRIXDlg window;
        Control<TabControl>(&window, kTabs)->setCurrentIndex(4);
        auto* page = window.findChild<CDlgTab4*>(QStringLiteral("107"));
        auto* button = Control<QPushButton>(page, ids::modbus::kTestButton);
        Control<ComboList>(page, ids::modbus::kPortList)->setCurrentText(QStringLiteral("COM3"));
        Control<ComboList>(page, ids::modbus::kBaudList)->setCurrentText(QStringLiteral("19200"));
        button->click();
        QVERIFY(page->TestRunning());
        QTRY_VERIFY_WITH_TIMEOUT(drive.ReadRecord(QStringLiteral("modbus-writes.txt")).count('\n') > 20, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Control<QLabel>(page, ids::modbus::kRate)->text().startsWith(QStringLiteral("每秒次數 : ")), 3000);
        termios settings{};
        // The rate is read at the drive's end of the line: 19200 there shows that the page's
        // choice crossed the network and was applied by the server.
        const int fd = ::open(QFile::encodeName(drive.SlavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ::tcgetattr(fd, &settings);
        ::close(fd);
        QCOMPARE(cfgetospeed(&settings), speed_t(B19200));
        // The terminal does not take the port the test holds.
        Control<ComboList>(&window, kPortList)->setCurrentText(QStringLiteral("COM3"));
        Control<QPushButton>(&window, kOpenClose)->click();
        // The tooltip names the Modbus test as what holds the port. The test is still running
        // here, as the next click is what stops it.
        QVERIFY(Control(&window, kStatus)->toolTip().contains(QStringLiteral("Modbos測試")));
        button->click();
        QVERIFY(!page->TestRunning());

        Control<ComboList>(page, ids::modbus::kPortList)->setCurrentText(QStringLiteral("COM5"));
        button->click();
        // The refusal arrives through the event loop after the click, so the text is waited for.
        QTRY_VERIFY(Control<QLabel>(page, ids::modbus::kProblem)->text().contains(QStringLiteral("拒絕連線")));
        button->click();
    }

    // What is kept is outside input: a garbled file gives what can be read of it.
    void garbledStoreLosesNothingElse()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korvant");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/network-ports.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One entry is usable, COM2. COM0 and COM21 are outside the port numbers, COM4 names a
        // local device instead of a network address, COM5 has TCP port 0, and the last lines are
        // no ports at all. The timeout of 999 is out of range and comes back as 5 seconds. Each
        // bad entry is dropped by itself, without costing the good one.
        file.write("connect-timeout-s=999\n[ports]\nCOM2=tcp://h:1\nCOM0=tcp://h:2\nCOM21=tcp://h:3\nCOM4=/dev/ttyS0\n"
                   "COM5=rfc2217://h:0\nbogus=1\n\x01\x02\n");
        file.close();
        const NetworkPortStore::Saved saved = NetworkPortStore::Load();
        QCOMPARE(saved.ports, (QMap<int, QString>{{2, QStringLiteral("tcp://h:1")}}));
        QCOMPARE(saved.connectTimeoutSeconds, 5);
    }
};

KORVANT_TEST_MAIN(TestNetworkWindow)
#include "tst_network_window.moc"
