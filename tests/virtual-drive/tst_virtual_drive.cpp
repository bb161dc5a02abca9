#include "DriveLogic.h"
#include "VirtualDrive.h"

#include <QByteArrayList>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int patienceMs = 10000;

// The peer side of the drive's terminal, opened as the configurator opens a port but
// left in the terminal's own mode, so that any echo or line-end translation the drive
// failed to switch off shows in the bytes.
class Peer
{
public:
    explicit Peer(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY))
    {
    }
    ~Peer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool isOpen() const { return m_fd >= 0; }

    bool write(QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
            if (written < 0 && errno != EINTR)
                return false;
            if (written > 0)
                bytes.remove(0, written);
        }
        return true;
    }

    // Reads until `size` bytes have come or the drive has stayed silent too long.
    QByteArray read(qsizetype size)
    {
        QByteArray received;
        while (received.size() < size) {
            pollfd fd { m_fd, POLLIN, 0 };
            if (::poll(&fd, 1, patienceMs) <= 0)
                break;
            char buffer[4096];
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            received.append(buffer, count);
        }
        return received;
    }

    // True when nothing comes for ms milliseconds.
    bool staysQuiet(int ms)
    {
        pollfd fd { m_fd, POLLIN, 0 };
        return ::poll(&fd, 1, ms) == 0;
    }

private:
    int m_fd;
};

QByteArray answerOf(DriveLogic &model, const QByteArray &bytes)
{
    return QByteArray::fromStdString(model.receive(bytes.toStdString(), DriveClock::now()).reply);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes sent to the drive and the exact answer that must come back (none: nothing is
// read, so an answer that should not have come shows up in the next one).
using Exchange = std::pair<QByteArray, QByteArray>;
using Records = QMap<QString, QByteArray>;

const QByteArray version = "Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";

// A Modbus RTU master on the drive's terminal, as the configurator's Modbus page uses
// one: connected, addressing `slave`, waiting at most responseMs for each reply.
class ModbusMaster
{
public:
    ModbusMaster(const QString &path, int slave, int responseMs)
        : m_context(modbus_new_rtu(QFile::encodeName(path).constData(), 38400, 'N', 8, 1), modbus_free)
    {
        if (!m_context || modbus_connect(m_context.get()) != 0) {
            qWarning("no Modbus master on %s: %s", qPrintable(path), modbus_strerror(errno));
            m_context.reset();
            return;
        }
        modbus_set_slave(m_context.get(), slave);
        modbus_set_response_timeout(m_context.get(), uint32_t(responseMs / 1000), uint32_t(responseMs % 1000 * 1000));
    }
    ~ModbusMaster()
    {
        if (m_context)
            modbus_close(m_context.get());
    }

    bool isConnected() const { return bool(m_context); }
    void setSlave(int slave) { modbus_set_slave(m_context.get(), slave); }
    // libmodbus's result: 1 when the drive confirmed the write, -1 with errno set otherwise.
    int write(int address, int value) { return modbus_write_register(m_context.get(), address, uint16_t(value)); }
    // The register's value, -1 when the drive gave none.
    int read(int address)
    {
        uint16_t value = 0;
        return modbus_read_registers(m_context.get(), address, 1, &value) == 1 ? value : -1;
    }

private:
    std::unique_ptr<modbus_t, void (*)(modbus_t *)> m_context;
};

}

class tst_VirtualDrive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersOnTheTerminal();
    void answersFasterThanThePeerReads();
    void recordStartsAfresh();
    void recordsTransfers_data();
    void recordsTransfers();
    void replyDelay();
    void stopSignals_data();
    void stopSignals();
    void linkReplacesLink();
    void linkSparesOtherFiles();
    void commandLine_data();
    void commandLine();
    void modbusMasterWrites();
    void modbusOtherSlaveGetsNoAnswer();
    void modbusExchanges_data();
    void modbusExchanges();
    void modbusLineTakesItsTime_data();
    void modbusLineTakesItsTime();

private:
    // Starts the drive and reads its first line; empty when it did not come.
    QString start(const QStringList &arguments);

    QTemporaryDir *m_dir = nullptr;
    QProcess *m_drive = nullptr;
};

void tst_VirtualDrive::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_drive = new QProcess;
    m_drive->setProgram(QStringLiteral(KORVANT_VIRTUAL_DRIVE));
}

void tst_VirtualDrive::cleanup()
{
    if (m_drive->state() != QProcess::NotRunning) {
        m_drive->kill();
        m_drive->waitForFinished(patienceMs);
    }
    delete m_drive;
    delete m_dir;
}

QString tst_VirtualDrive::start(const QStringList &arguments)
{
    m_drive->setArguments(arguments);
    m_drive->start();
    while (!m_drive->canReadLine() && m_drive->waitForReadyRead(patienceMs)) {
    }
    return QString::fromLocal8Bit(m_drive->readLine()).chopped(1);
}

void tst_VirtualDrive::answersOnTheTerminal()
{
    const QString path = start({ "--record-dir", m_dir->path() });
    QVERIFY(path.startsWith("/dev/pts/"));

    // The configurator closes and reopens its port at will; the drive must go on
    // answering across that.
    const QList<QByteArrayList> connections {
        { "ULC\r\n", "PN10=1500\r\n", "ULC\n" },
        { "PN47=0031A\r\nPN10=-20\r\nULC\r\n" },
    };
    DriveLogic model;
    QByteArray sent;
    for (const QByteArrayList &connection : connections) {
        Peer peer(path);
        QVERIFY(peer.isOpen());
        for (const QByteArray &bytes : connection) {
            sent += bytes;
            const QByteArray expected = answerOf(model, bytes);
            QVERIFY(peer.write(bytes));
            QCOMPARE(peer.read(expected.size()), expected);
        }
    }
    QVERIFY(answerOf(model, "ULC\r\n").contains("\r\nPN10=-20\r\n"));

    QCOMPARE(contentOf(m_dir->filePath("received.bin")), sent);
    QCOMPARE(m_drive->state(), QProcess::Running);
}

void tst_VirtualDrive::answersFasterThanThePeerReads()
{
    const QString path = start({});
    Peer peer(path);
    QVERIFY(peer.isOpen());

    DriveLogic model;
    const QByteArray requests = QByteArray("ULC\r\n").repeated(200);
    const QByteArray expected = answerOf(model, requests);
    QVERIFY(peer.write(requests));
    QCOMPARE(peer.read(expected.size()), expected);
}

// A record folder describes one run: what an earlier run left there is gone.
void tst_VirtualDrive::recordStartsAfresh()
{
    for (const char *name : { "received.bin", "program.bin" }) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }
    const QString path = start({ "--record-dir", m_dir->path() });
    Peer peer(path);
    const QByteArray bytes("\x00\xff\r\nULC\r\n", 9);
    QVERIFY(peer.write(bytes));
    DriveLogic model;
    const QByteArray expected = answerOf(model, bytes);
    QCOMPARE(peer.read(expected.size()), expected);

    QCOMPARE(contentOf(m_dir->filePath("received.bin")), bytes);
    QVERIFY(!QFile::exists(m_dir->filePath("program.bin")));
}

void tst_VirtualDrive::recordsTransfers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<Exchange>>("exchanges");
    QTest::addColumn<Records>("records");

    const QByteArray block = "{\r\nPN10=1500\r\nPN7=00121\r\n}\r\n";
    const QByteArray program = QByteArray("10 MA 1000\r\n20 \x00\xff\rX\n", 20) + "30 END";
    const QByteArray firmware = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";

    QTest::newRow("parameter and program downloads")
        << QStringList { "--idle-ms", "100" }
        << QList<Exchange> {
               { "DLC\r\n", "Please download the data now\r\n" },
               { block, "Download Finished\r\n" },
               { "SAVE C\r\nMD=5\r\n", "Ok\r\n" },
               { "EXIT\r\n", "Ok\r\n" },
               { "DPI\r\n", "Ok\r\n" },
               { "DLP\r\n", "Continue? (Y/N)\r\n" },
               { "Y\r\n", "Please download the program now\r\n" },
               { program, "Download Finished\r\n" },
               { "SAVE P\r\n?VER\r\n", version },
           }
        << Records { { "parameters.bin", block }, { "program.bin", program } };
    QTest::newRow("firmware loader")
        << QStringList { "--loader" }
        << QList<Exchange> {
               { "\r\n", "Enter Y/N please\r\n" },
               { "Y\r\n", "" },
               { "Y\r\n", "Please download the program\r\n" },
               { firmware, "Download finished\r\n" },
               { "?VER\r\n", version },
           }
        << Records { { "firmware.hex", firmware } };
    QTest::newRow("never finishing")
        << QStringList { "--never-finish" }
        << QList<Exchange> {
               { "DLC\r\n", "Please download the data now\r\n" },
               { block, "" },
               { "?VER\r\n", version },
           }
        << Records { { "parameters.bin", block } };
}

// The exact bytes of each transfer are in the record folder once its end is announced.
void tst_VirtualDrive::recordsTransfers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Exchange>, exchanges);
    QFETCH(Records, records);

    VirtualDrive drive(arguments);
    QVERIFY(!drive.SlavePath().isEmpty());
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    QByteArray sent;
    for (const auto &[bytes, answer] : exchanges) {
        sent += bytes;
        QVERIFY(peer.write(bytes));
        if (!answer.isEmpty())
            QCOMPARE(peer.read(answer.size()), answer);
    }

    records.insert("received.bin", sent);
    const QDir folder = QFileInfo(drive.RecordFile("received.bin")).dir();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList(records.keys()));
    for (auto record = records.cbegin(); record != records.cend(); ++record)
        QCOMPARE(drive.ReadRecord(record.key()), record.value());
}

// An answer held back must not come early; when it comes, it is whole.
void tst_VirtualDrive::replyDelay()
{
    VirtualDrive drive({ "--reply-delay", "400" });
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(peer.write("?VER\r\n"));
    QCOMPARE(peer.read(version.size()), version);
    QCOMPARE_GE(clock.elapsed(), 400);
}

void tst_VirtualDrive::stopSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("arguments");
    // Sent before the signal: the Modbus slave is then in the middle of a frame.
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("SIGTERM") << SIGTERM << QStringList() << QByteArray();
    QTest::newRow("SIGINT") << SIGINT << QStringList() << QByteArray();
    QTest::newRow("SIGTERM, Modbus") << SIGTERM << QStringList { "--modbus" } << QByteArray::fromHex("01069dd0");
    QTest::newRow("SIGINT, Modbus paced")
        << SIGINT << QStringList { "--modbus", "--baud", "300" } << QByteArray::fromHex("01069dd00001665f");
}

void tst_VirtualDrive::stopSignals()
{
    QFETCH(int, signal);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sent);

    const QString link = m_dir->filePath("drive");
    const QString path = start(QStringList { "--link", link } + arguments);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    {
        Peer peer(link);
        QVERIFY(peer.isOpen());
        QVERIFY(peer.write(sent));
        QTest::qWait(50);
    }

    QCOMPARE(::kill(pid_t(m_drive->processId()), signal), 0);
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_drive->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(m_drive->readAllStandardError(), QByteArray());
}

void tst_VirtualDrive::linkReplacesLink()
{
    const QString link = m_dir->filePath("drive");
    QVERIFY(QFile::link("/nonexistent/device", link));

    const QString path = start({ "--link", link });
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList { "drive" });

    m_drive->terminate();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void tst_VirtualDrive::linkSparesOtherFiles()
{
    const QString link = m_dir->filePath("drive");
    {
        QFile file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }

    m_drive->setArguments({ "--link", link });
    m_drive->start();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 1);
    QCOMPARE(m_drive->readAllStandardOutput(), QByteArray());
    QVERIFY(m_drive->readAllStandardError().contains("drive"));

    QFile file(link);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep"));
}

void tst_VirtualDrive::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStdout");

    QTest::newRow("help") << QStringList { "--help" } << 0 << true;
    QTest::newRow("unknown option") << QStringList { "--bogus" } << 2 << false;
    QTest::newRow("short option") << QStringList { "-x" } << 2 << false;
    QTest::newRow("stray argument") << QStringList { "extra" } << 2 << false;
    QTest::newRow("link without path") << QStringList { "--link" } << 2 << false;
    QTest::newRow("empty record folder") << QStringList { "--record-dir", "" } << 2 << false;
    QTest::newRow("record folder that cannot be made") << QStringList { "--record-dir", "/dev/null" } << 1 << false;
    QTest::newRow("idle time zero") << QStringList { "--idle-ms", "0" } << 2 << false;
    QTest::newRow("idle time not a number") << QStringList { "--idle-ms", "3x" } << 2 << false;
    QTest::newRow("negative reply delay") << QStringList { "--reply-delay", "-5" } << 2 << false;
    QTest::newRow("reply delay beyond range") << QStringList { "--reply-delay", "99999999999" } << 2 << false;
    QTest::newRow("switch with a value") << QStringList { "--silent=1" } << 2 << false;
    QTest::newRow("slave id zero") << QStringList { "--modbus", "--slave-id", "0" } << 2 << false;
    QTest::newRow("slave id beyond 247") << QStringList { "--modbus", "--slave-id", "248" } << 2 << false;
    QTest::newRow("baud zero") << QStringList { "--modbus", "--baud", "0" } << 2 << false;
    QTest::newRow("baud not a number") << QStringList { "--modbus", "--baud", "9600x" } << 2 << false;
    QTest::newRow("slave id without Modbus") << QStringList { "--slave-id", "3" } << 2 << false;
    QTest::newRow("baud without Modbus") << QStringList { "--baud", "9600" } << 2 << false;
    QTest::newRow("loader with Modbus") << QStringList { "--modbus", "--loader" } << 2 << false;
    QTest::newRow("idle time with Modbus") << QStringList { "--idle-ms", "100", "--modbus" } << 2 << false;
    QTest::newRow("never finishing with Modbus") << QStringList { "--modbus", "--never-finish" } << 2 << false;
}

void tst_VirtualDrive::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);

    m_drive->setArguments(arguments);
    m_drive->start();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_drive->exitCode(), exitCode);
    const QByteArray out = m_drive->readAllStandardOutput();
    const QByteArray err = m_drive->readAllStandardError();
    if (usageOnStdout) {
        QVERIFY(out.startsWith("Usage: korvant-virtual-drive"));
        QCOMPARE(err, QByteArray());
    } else {
        QCOMPARE(out, QByteArray());
        QVERIFY(!err.isEmpty());
    }
}

// The writes a master has seen confirmed are in the record, in order, and stay in the
// registers.
void tst_VirtualDrive::modbusMasterWrites()
{
    VirtualDrive drive({ "--modbus" });
    ModbusMaster master(drive.SlavePath(), 1, 2000);
    QVERIFY(master.isConnected());

    QCOMPARE(master.write(40400, 1), 1);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n"));
    QCOMPARE(master.write(0, 65535), 1);
    QCOMPARE(master.write(65535, 0x1234), 1);
    QCOMPARE(master.write(40400, 2), 1);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n0 65535\n65535 4660\n40400 2\n"));

    QCOMPARE(master.read(40400), 2);
    QCOMPARE(master.read(65535), 0x1234);
    QCOMPARE(master.read(1), 0);
    QCOMPARE(drive.ReadRecord("received.bin").left(8), QByteArray::fromHex("01069dd00001665f"));
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n0 65535\n65535 4660\n40400 2\n"));
}

// A master that addresses another device id waits in vain; the next request for the
// drive's own id is answered as ever.
void tst_VirtualDrive::modbusOtherSlaveGetsNoAnswer()
{
    VirtualDrive drive({ "--modbus", "--slave-id", "7" });
    ModbusMaster master(drive.SlavePath(), 1, 300);
    QVERIFY(master.isConnected());

    QCOMPARE(master.write(40400, 1), -1);
    QCOMPARE(errno, ETIMEDOUT);
    master.setSlave(7);
    QCOMPARE(master.write(40400, 9), 1);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 9\n"));
}

void tst_VirtualDrive::modbusExchanges_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Frames in hexadecimal, CRC included.
    QTest::addColumn<QList<Exchange>>("exchanges");
    QTest::addColumn<QByteArray>("writes");

    const QByteArray write40400 = "01069dd00001665f";
    QTest::newRow("write, read back, read beyond the registers")
        << QStringList {}
        << QList<Exchange> {
               { write40400, write40400 },
               { "01060000ffff887a", "01060000ffff887a" },
               { "010300000002c40b", "010304ffff0000fa17" },
               { "01039dd00001aa5f", "01030200017984" },
               { "0103ffff0002c42f", "018302c0f1" },
           }
        << QByteArray("40400 1\n0 65535\n");
    QTest::newRow("other slaves, all slaves, a bad CRC")
        << QStringList {}
        << QList<Exchange> {
               { "02069dd00001666c", "" },
               { write40400, write40400 },
               { "000600050007d9d8", "" },
               { "010300050001940b", "0103020007f986" },
               { "01069dd000010000", "" },
               { "02069dd00001666c", "" },
               { "0106ffff12348499", "0106ffff12348499" },
           }
        << QByteArray("40400 1\n65535 4660\n");
    QTest::newRow("own slave id")
        << QStringList { "--slave-id", "17" }
        << QList<Exchange> {
               { write40400, "" },
               { "1106ffff12348609", "1106ffff12348609" },
               { "1103ffff000186be", "110302123474f0" },
           }
        << QByteArray("65535 4660\n");
    QTest::newRow("paced line and turnaround")
        << QStringList { "--baud", "19200", "--reply-delay", "30" }
        << QList<Exchange> {
               { write40400, write40400 },
               { "01039dd00001aa5f", "01030200017984" },
           }
        << QByteArray("40400 1\n");
    QTest::newRow("silent")
        << QStringList { "--silent" }
        << QList<Exchange> { { write40400, "" }, { "01039dd00001aa5f", "" } }
        << QByteArray();
}

// Exact frames on a raw terminal: what the drive answers, and that nothing else comes.
void tst_VirtualDrive::modbusExchanges()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Exchange>, exchanges);
    QFETCH(QByteArray, writes);

    VirtualDrive drive(QStringList { "--modbus" } + arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    QByteArray sent;
    for (const auto &[request, answer] : exchanges) {
        const QByteArray bytes = QByteArray::fromHex(request);
        sent += bytes;
        QVERIFY(peer.write(bytes));
        // A request left unanswered is followed by the next one at once, as a master
        // that gave up on it sends it.
        if (!answer.isEmpty())
            QCOMPARE(peer.read(answer.size() / 2).toHex(), answer);
    }
    QVERIFY(peer.staysQuiet(300));
    QCOMPARE(drive.ReadRecord("received.bin").toHex(), sent.toHex());
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), writes);
}

void tst_VirtualDrive::modbusLineTakesItsTime_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("writes");
    // Each write is a request of 8 bytes and an answer of 8, ten bits a byte.
    QTest::addColumn<double>("leastMsPerWrite");

    QTest::newRow("9600 baud") << QStringList { "--baud", "9600" } << 10 << 16 * 10 / 9.6;
    QTest::newRow("turnaround") << QStringList { "--reply-delay", "40" } << 4 << 40.0;
    QTest::newRow("both") << QStringList { "--baud", "9600", "--reply-delay", "20" } << 5 << 16 * 10 / 9.6 + 20;
}

// A sanity check of the emulated line, not a measurement: writes cannot be quicker than
// the line allows, and are not held back for long beyond that.
void tst_VirtualDrive::modbusLineTakesItsTime()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, writes);
    QFETCH(double, leastMsPerWrite);

    VirtualDrive drive(QStringList { "--modbus" } + arguments);
    ModbusMaster master(drive.SlavePath(), 1, 2000);
    QVERIFY(master.isConnected());
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < writes; ++i)
        QCOMPARE(master.write(40400, i), 1);
    const double elapsedMs = double(clock.nsecsElapsed()) / 1e6;
    const double leastMs = writes * leastMsPerWrite;
    QVERIFY2(elapsedMs >= leastMs, qPrintable(QString("%1 ms, at least %2 ms expected").arg(elapsedMs).arg(leastMs)));
    QVERIFY2(elapsedMs < 4 * leastMs + 2000, qPrintable(QString("%1 ms").arg(elapsedMs)));
}

QTEST_GUILESS_MAIN(tst_VirtualDrive)

#include "tst_virtual_drive.moc"
