/*
 * Exercises Modbus register writing at two levels against a virtual drive: through the master
 * class alone, and through the dialog page that repeats one write on a worker thread. Each test
 * that needs a port first replaces the global port map, so that COM numbers lead to
 * pseudo-terminals or a local server, and only then builds a master or a dialog. Results are read
 * from two sides, the widgets' text and enabled state and the drive's own record. Comparing the
 * two shows that what the page claims was really confirmed by the device.
 */
#include "modbus/CModBus.h"
#include "modbus/RegisterAddress.h"
#include "pages/CDlgTab4.h"
#include "platform/ComboList.h"
#include "platform/TabControl.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPortBase.h"

#include "NoNewThreads.h"
#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "TerminalFixture.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Linux lists one directory per live thread of the process under /proc/self/task, so counting the
// directories counts the threads, including those started by libraries.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The drive's record of confirmed writes, one "register value" line each.
QStringList Writes(const VirtualDrive& drive)
{
    // Skipping empty parts drops the piece after a final newline and turns an empty record into an
    // empty list, so size() is the number of confirmed writes.
    return QString::fromLatin1(drive.ReadRecord(QStringLiteral("modbus-writes.txt"))).split(u'\n', Qt::SkipEmptyParts);
}

// Holds a drive on COM3, a silent line on COM5 and a dialog with the Modbus page in front. Member
// order matters: the dialog is declared after both peers and so is destroyed before them, which
// lets a running test end while its port still has another end. The page pointer does not own
// anything; it dangles once the dialog is reset.
struct ModbusPage {
    VirtualDrive drive{QStringList{QStringLiteral("--modbus")}};
    PtyPeer mute;  // a port with nothing on the other end
    std::unique_ptr<CPELRIXDlg> dialog;
    CDlgTab4* page;

    ModbusPage()
    {
        // The map is set before the dialog exists, since the page's port list is expected to offer
        // exactly these two ports. It is global and outlives the fixture, so the next test has to
        // set its own.
        PortMap::Current() = PortMap::FromSettings(
            QStringLiteral("COM3=%1;COM5=%2").arg(drive.SlavePath(), mute.SlavePath()), {}, nullptr);
        dialog = std::make_unique<CPELRIXDlg>();
        // The page is found by its object name, which is the string "107"; if that name changes,
        // the pointer is null and the tests crash on first use.
        page = dialog->findChild<CDlgTab4*>(QStringLiteral("107"));
        Control<TabControl>(dialog.get(), ids::mainwin::kTabs)->setCurrentIndex(4);
    }
    template <typename Widget = QWidget>
    Widget* Item(int id) const { return Control<Widget>(page, id); }
    void Choose(const QString& port, const QString& baud) const
    {
        Item<ComboList>(ids::modbus::kPortList)->setCurrentText(port);
        Item<ComboList>(ids::modbus::kBaudList)->setCurrentText(baud);
    }
    // The same button starts and stops a test, so what a press does depends on whether one is
    // running. Tests that start one press again at the end to stop it.
    void Press() const { Item<QPushButton>(ids::modbus::kTestButton)->click(); }

    // The rates the page shows during `ms`: when and how many. The label is
    // emptied after each look, so a second with the same count shows too.
    QList<std::pair<qint64, int>> WatchRate(int ms) const
    {
        auto* rate = Item<QLabel>(ids::modbus::kRate);
        QList<std::pair<qint64, int>> rates;
        QElapsedTimer clock;
        clock.start();
        const QString prefix = QStringLiteral("每秒次數 : ");
        while (clock.elapsed() < ms) {
            // The wait runs the event loop, without which the page could not update its label. It
            // also bounds the timing: a rate is noticed at the first look after it appears, so the
            // recorded time is slightly late.
            QTest::qWait(10);
            if (rate->text().startsWith(prefix)) {
                // A text after the prefix that is not a number would be recorded as 0, because
                // toInt returns 0 on failure.
                rates.append({clock.elapsed(), rate->text().mid(prefix.size()).toInt()});
                rate->clear();
            }
        }
        return rates;
    }
};

}  // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data fills the table for
// the slot of the same name. Tests beginning with "master" use the master class directly without a
// dialog; most of the others build a fresh ModbusPage, so no widget state passes from one test to
// the next.
class TestModbusPage : public QObject {
    Q_OBJECT

private slots:
    // The rows sit on both sides of each boundary. From 40001 the five-digit form subtracts 40001,
    // so 40400 gives 399 and 49999 gives 9998. The six-digit form subtracts 400001, so 465536
    // gives 65535, the highest 16-bit register, and one more gives none.
    void registerAddresses_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("reg");  // -1: none
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("the default") << 40400 << 399;
        QTest::newRow("40000 is itself") << 40000 << 40000;
        QTest::newRow("first 4xxxx") << 40001 << 0;
        QTest::newRow("last 4xxxx") << 49999 << 9998;
        QTest::newRow("between the forms") << 50000 << -1;
        QTest::newRow("below the six-digit form") << 400000 << -1;
        QTest::newRow("first 4xxxxx") << 400001 << 0;
        QTest::newRow("last 4xxxxx") << 465536 << 65535;
        QTest::newRow("beyond") << 465537 << -1;
        QTest::newRow("negative") << -1 << -1;
    }
    void registerAddresses()
    {
        QFETCH(int, address);
        QFETCH(int, reg);
        // No register is negative, so -1 can stand for an empty result and one int column covers
        // both outcomes.
        QCOMPARE(RegisterAddress(address).value_or(-1), reg);
    }

    void masterWritesAndHearsTheConfirmation()
    {
        VirtualDrive drive(QStringList{QStringLiteral("--modbus")});
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM2=") + drive.SlavePath(), {}, nullptr);
        CModBus master;
        master.m_S_InitModBusRS485(2, 38400, 'N', 8, 1);
        QCOMPARE(master.m_F_b_ModBusConnect(1), 1);
        QCOMPARE(master.m_F_n_WriteRegister(40400, 1), 1);
        QCOMPARE(master.m_F_n_WriteRegister(400001, 65535), 1);
        QCOMPARE(master.m_F_n_WriteRegister(50000, 3), 0);  // no register: nothing goes out
        // Connecting succeeds even though no device 7 exists, so a result of 1 says nothing about
        // a device being there. Only the write that follows finds out.
        QCOMPARE(master.m_F_b_ModBusConnect(7), 1);           // another device: nobody answers
        QCOMPARE(master.m_F_n_WriteRegister(40400, 2), 0);
        master.m_S_ModBusDisconnect();
        // Four writes were tried, but only the two that returned 1 are on record: 40400 as
        // register 399 and 400001 as register 0.
        QCOMPARE(Writes(drive), (QStringList{"399 1", "0 65535"}));
    }

    void masterWithoutAPortFailsEveryWrite()
    {
        // Two ways to have no port: first COM2 is mapped to a path that cannot be opened, then
        // COM9 has no entry at all. Both must fail at connect, and a write tried anyway must
        // return 0.
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM2=/dev/ttyKorvantMissing"), {}, nullptr);
        CModBus master;
        master.m_S_InitModBusRS485(2, 9600, 'N', 8, 1);
        QCOMPARE(master.m_F_b_ModBusConnect(1), 0);
        QCOMPARE(master.m_F_n_WriteRegister(40400, 1), 0);
        master.m_S_InitModBusRS485(9, 9600, 'N', 8, 1);  // not in the map
        QCOMPARE(master.m_F_b_ModBusConnect(1), 0);
        QCOMPARE(master.m_F_n_WriteRegister(40400, 1), 0);
    }

    // A network port whose server went away: every write fails, each as
    // slowly as an unanswered one, so that the test neither spins nor
    // floods the host with connection attempts.
    void masterPacesItselfOnAPortThatFails()
    {
        auto server = std::make_unique<ScriptedServer>([](ScriptedServer& peer, int connection) { peer.Drain(connection); });
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM2=") + server->Address(QStringLiteral("tcp")), {}, nullptr);
        CModBus master;
        master.m_S_InitModBusRS485(2, 9600, 'N', 8, 1);
        QCOMPARE(master.m_F_b_ModBusConnect(1), 1);
        // The server goes away only after the connection was made, so the master holds a port that
        // was good and then failed, a different case from one that never opened.
        server.reset();
        QElapsedTimer clock;
        clock.start();
        int writes = 0;
        while (clock.elapsed() < 1000) {
            QCOMPARE(master.m_F_n_WriteRegister(40400, 1), 0);
            ++writes;
        }
        // An unanswered write at 9600 baud takes 186 ms.
        QVERIFY2(writes <= 10, qPrintable(QString::number(writes)));
    }

    void pageStartsWithItsDefaults()
    {
        ModbusPage test;
        QCOMPARE(test.Item<QLineEdit>(ids::modbus::kDeviceId)->text(), QStringLiteral("1"));
        QCOMPARE(test.Item<ComboList>(ids::modbus::kFunctionList)->currentText(), QStringLiteral("6"));
        QCOMPARE(test.Item<QLineEdit>(ids::modbus::kAddress)->text(), QStringLiteral("40400"));
        QCOMPARE(test.Item<QLineEdit>(ids::modbus::kValue)->text(), QStringLiteral("1"));
        QCOMPARE(test.Item<QPushButton>(ids::modbus::kTestButton)->text(), QStringLiteral("開始測試"));
        QCOMPARE(test.Item<ComboList>(ids::modbus::kPortList)->count(), 2);
        QCOMPARE(test.Item<ComboList>(ids::modbus::kPortList)->currentText(), QStringLiteral("COM3"));
        QCOMPARE(test.Item<ComboList>(ids::modbus::kBaudList)->currentText(), QStringLiteral("38400"));
        QCOMPARE(Control<QLabel>(test.dialog.get(), ids::mainwin::kStatus)->text(), QStringLiteral("未連線"));
    }

    void testWritesOverAndOverAndShowsTheRate()
    {
        using namespace ids::modbus;
        ModbusPage test;
        test.Choose(QStringLiteral("COM3"), QStringLiteral("19200"));
        test.Press();
        QVERIFY(test.page->TestRunning());
        QCOMPARE(test.Item<QPushButton>(kTestButton)->text(), QStringLiteral("停止測試"));
        // The inputs are locked while the test runs, so the values on screen remain those being
        // written.
        for (int id : {kPortList, kBaudList, kFunctionList, kAddress, kValue, kDeviceId})
            QVERIFY(!test.Item(id)->isEnabled());

        const QList<std::pair<qint64, int>> rates = test.WatchRate(3600);
        // One rate a second gives three in 3.6 seconds; a fourth is tolerated for timing.
        QVERIFY2(rates.size() >= 3 && rates.size() <= 4, qPrintable(QString::number(rates.size())));
        // Starting at 1 gives each rate a predecessor to measure the gap from, and leaves the
        // first rate's count unchecked.
        for (qsizetype i = 1; i < rates.size(); ++i) {
            QVERIFY(rates[i].second > 5);  // full seconds of confirmed writes
            const qint64 gap = rates[i].first - rates[i - 1].first;
            QVERIFY2(gap > 800 && gap < 1200, qPrintable(QString::number(gap)));
        }
        const QStringList writes = Writes(test.drive);
        QVERIFY(writes.size() > 20);
        QCOMPARE(writes.count(QStringLiteral("399 1")), writes.size());
        int shown = 0;
        for (const auto& rate : rates)
            shown += rate.second;
        // The record is read after the last rate was seen and also holds writes of a second not
        // yet shown, so the sum of the rates may be smaller but never larger.
        QVERIFY(shown <= writes.size());

        test.Press();
        QVERIFY(!test.page->TestRunning());
        QCOMPARE(test.Item<QPushButton>(kTestButton)->text(), QStringLiteral("開始測試"));
        for (int id : {kPortList, kBaudList, kFunctionList, kAddress, kValue, kDeviceId})
            QVERIFY(test.Item(id)->isEnabled());
        const qsizetype stopped = Writes(test.drive).size();
        QTest::qWait(300);
        // No growth after the stop shows that the worker has no write left to send once the button
        // press has returned.
        QCOMPARE(Writes(test.drive).size(), stopped);

        // A new test takes the values now in the inputs.
        test.Item<QLineEdit>(kAddress)->setText(QStringLiteral("40001"));
        test.Item<QLineEdit>(kValue)->setText(QStringLiteral("7"));
        test.Press();
        QTRY_VERIFY(Writes(test.drive).size() > stopped + 5);
        test.Press();
        // Dropping the first `stopped` lines leaves only the second test's writes: 40001 is
        // register 0, so each must read "0 7".
        const QStringList again = Writes(test.drive).mid(stopped);
        QCOMPARE(again.count(QStringLiteral("0 7")), again.size());
    }

    // The test holds its port as the terminal does, and lets it go when it
    // stops, so another program can open it.
    void testHoldsItsPortOnlyWhileItRuns()
    {
        ModbusPage test;
        test.Choose(QStringLiteral("COM3"), QStringLiteral("38400"));
        test.Press();
        QTRY_VERIFY(Writes(test.drive).size() > 5);
        const QByteArray device = test.drive.SlavePath().toLocal8Bit();
        // flock locks belong to the open file description, so a second open conflicts with the
        // page's lock even within one process. O_NOCTTY keeps the terminal from becoming the
        // controlling one.
        const int other = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
        test.Press();
        // The lock is tried right after the press with no waiting, so stopping must have released
        // the port before the click returns.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
    }

    // Two masters on one line would split the drive's answers: neither the
    // test nor the terminal takes the port the other one holds, and each
    // says why.
    void testAndTerminalNeverShareAPort()
    {
        ModbusPage test;
        auto* window = test.dialog.get();
        // The terminal's port list in the main window and the page's port list are separate
        // widgets; both are set to COM3 to make them collide.
        Control<ComboList>(window, ids::mainwin::kPortList)->setCurrentText(QStringLiteral("COM3"));
        Control<QPushButton>(window, ids::mainwin::kOpenClose)->click();
        QCOMPARE(Control<QLabel>(window, ids::mainwin::kStatus)->text(), QStringLiteral("COM3 已開啟"));
        test.Choose(QStringLiteral("COM3"), QStringLiteral("38400"));
        test.Press();
        QVERIFY(!test.page->TestRunning());
        QVERIFY(test.Item<QLabel>(ids::modbus::kProblem)->text().contains(QStringLiteral("COM3")));
        QVERIFY(test.Item(ids::modbus::kPortList)->isEnabled());

        Control<QPushButton>(window, ids::mainwin::kOpenClose)->click();  // the terminal lets it go: now the test may
        test.Press();
        QVERIFY(test.page->TestRunning());
        QVERIFY(test.Item<QLabel>(ids::modbus::kProblem)->text().isEmpty());
        QTRY_VERIFY(Writes(test.drive).size() > 5);
        // Now the roles are reversed: the Modbus test holds COM3 and the terminal's open must
        // fail, with the holder named in the status label's tooltip.
        Control<QPushButton>(window, ids::mainwin::kOpenClose)->click();
        QCOMPARE(Control<QLabel>(window, ids::mainwin::kStatus)->text(), QStringLiteral("開啟失敗"));
        QVERIFY(Control(window, ids::mainwin::kStatus)->toolTip().contains(QStringLiteral("Modbos測試")));
        QVERIFY(!test.dialog->SerialPort().IsOpen());
        test.Press();
    }

    // A test that would write nowhere, or to every drive on the bus, does
    // not start; the page says why.
    void testDoesNotStartWithBadInputs_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("address");
        QTest::newRow("id empty") << "" << "40400";
        QTest::newRow("id 0: every drive on the bus") << "0" << "40400";
        QTest::newRow("id 248") << "248" << "40400";
        QTest::newRow("address empty") << "1" << "";
        QTest::newRow("address of no register") << "1" << "99999";
    }
    void testDoesNotStartWithBadInputs()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, address);
        ModbusPage test;
        test.Choose(QStringLiteral("COM3"), QStringLiteral("38400"));
        test.Item<QLineEdit>(ids::modbus::kDeviceId)->setText(deviceId);
        test.Item<QLineEdit>(ids::modbus::kAddress)->setText(address);
        test.Press();
        QVERIFY(!test.page->TestRunning());
        QCOMPARE(test.Item<QPushButton>(ids::modbus::kTestButton)->text(), QStringLiteral("開始測試"));
        QVERIFY(!test.Item<QLabel>(ids::modbus::kProblem)->text().isEmpty());
        QVERIFY(test.Item(ids::modbus::kDeviceId)->isEnabled());
        QTest::qWait(300);
        // The raw received bytes are checked rather than the confirmed writes, since a request
        // that was sent but not confirmed would be missing from the latter.
        QVERIFY(test.drive.ReadRecord(QStringLiteral("received.bin")).isEmpty());
    }

    // A worker the system cannot start: the page says so and stays as it
    // was, ready to start again, the port let go.
    void aTestWhoseWorkerCannotStartSaysSo()
    {
        ModbusPage test;
        test.Choose(QStringLiteral("COM3"), QStringLiteral("38400"));
        {
            // The guard lives only for this one press. It has to be gone before the second press
            // below, which must start a worker and so prove that the refusal left nothing behind.
            const NoNewThreads refused;
            test.Press();
        }
        QVERIFY(!test.page->TestRunning());
        QCOMPARE(test.page->HeldPort(), 0);
        QCOMPARE(test.Item<QPushButton>(ids::modbus::kTestButton)->text(), QStringLiteral("開始測試"));
        const QString problem = test.Item<QLabel>(ids::modbus::kProblem)->text();
        QVERIFY2(problem.startsWith(QStringLiteral("測試沒有開始：系統無法啟動它的執行緒")), qPrintable(problem));
        QVERIFY(test.Item(ids::modbus::kDeviceId)->isEnabled());
        test.Press();
        QTRY_VERIFY(Writes(test.drive).size() > 3);
        test.Press();
    }

    void leavingThePageKeepsTheTestRunning()
    {
        ModbusPage test;
        test.Choose(QStringLiteral("COM3"), QStringLiteral("38400"));
        test.Press();
        Control<TabControl>(test.dialog.get(), ids::mainwin::kTabs)->setCurrentIndex(0);
        // The count is taken after the tab has changed, so the ten further writes were made while
        // the page was hidden.
        const qsizetype before = Writes(test.drive).size();
        QTRY_VERIFY(Writes(test.drive).size() > before + 10);
        QVERIFY(test.page->TestRunning());
        Control<TabControl>(test.dialog.get(), ids::mainwin::kTabs)->setCurrentIndex(4);
        QCOMPARE(test.Item<ComboList>(ids::modbus::kBaudList)->currentText(),
                 QStringLiteral("38400"));  // the lists stay as they are
        QVERIFY(test.page->TestRunning());
        test.Press();
    }

    void withoutADeviceTheRateIsZeroEverySecond()
    {
        ModbusPage test;
        test.Choose(QStringLiteral("COM5"), QStringLiteral("9600"));
        test.Press();
        // Nothing answers on COM5, so no write is confirmed, yet the page must go on reporting 0
        // each second instead of falling silent. This relies on WatchRate clearing the label, as
        // repeated zeros would otherwise look like one.
        const QList<std::pair<qint64, int>> rates = test.WatchRate(3600);
        QVERIFY2(rates.size() >= 3, qPrintable(QString::number(rates.size())));
        for (const auto& rate : rates)
            QCOMPARE(rate.second, 0);
        test.Press();
    }

    void closingTheProgramDuringATestEndsTheWorker()
    {
        ModbusPage test;
        // Counted after the dialog is built, so threads that the toolkit or platform already
        // started are part of the baseline and the worker is the only one added.
        const int threads = ThreadCount();
        test.Choose(QStringLiteral("COM3"), QStringLiteral("115200"));
        test.Press();
        QTRY_VERIFY(Writes(test.drive).size() > 10);
        QCOMPARE(ThreadCount(), threads + 1);
        QElapsedTimer clock;
        clock.start();
        // Destroying the dialog must end the worker and wait for it, within two seconds. From here
        // test.page must not be used, but the drive lives on in the fixture and its record can
        // still be read.
        test.dialog.reset();
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(ThreadCount(), threads);
        const qsizetype after = Writes(test.drive).size();
        QTest::qWait(300);
        QCOMPARE(Writes(test.drive).size(), after);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included at the end, after the full class definition.
KORVANT_TEST_MAIN(TestModbusPage)
#include "tst_modbus_page.moc"
