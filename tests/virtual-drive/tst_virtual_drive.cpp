#include "DriveLogic.h"
#include "FloodStream.h"
#include "LinePacer.h"
#include "LinePump.h"
#include "ModbusPump.h"
#include "RtuRequest.h"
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
#include <functional>
#include <memory>
#include <modbus.h>

#include <bit>
#include <chrono>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The limit for one wait, not for a whole test. Waits end as soon as something happens, so a
// passing test does not spend this time. Rows that use a delay of 100000 ms count on it being far
// longer than this limit.
constexpr int patienceMs = 10000;

// The peer side of the drive's terminal, opened as the configurator opens a port but
// left in the terminal's own mode, so that any echo or line-end translation the drive
// failed to switch off shows in the bytes.
class Peer
{
public:
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process. A
    // failed open leaves m_fd at -1, which isOpen reports and which makes write return false.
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

    // The descriptor is blocking, so this waits while the terminal's buffer is full. It returns
    // false once the other side has hung up, which the unplug tests rely on, and true at once for
    // empty bytes, as in the stopSignals rows that send nothing.
    bool write(QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t written = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
            // A write interrupted by a signal returns -1 with EINTR and is simply tried again;
            // nothing has been removed from bytes at that point.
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
        // The result can be longer than size, because one read takes whatever is waiting, up to
        // 4096 bytes. Comparing it with an exact answer therefore also catches surplus bytes that
        // came along. It is shorter when the wait runs out or the terminal hangs up, and empty at
        // once when size is 0.
        QByteArray received;
        while (received.size() < size) {
            pollfd fd { m_fd, POLLIN, 0 };
            // The time limit starts anew with each chunk, so a slow but steady answer is read to
            // its end.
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

    // As read, but each read apart, as it came.
    QByteArrayList readPieces(qsizetype size)
    {
        QByteArrayList pieces;
        for (qsizetype received = 0; received < size;) {
            // Asking for one byte makes read return after its first successful chunk, so a piece
            // here is exactly what one read call delivered. Two pieces that were both waiting by
            // then come back as one.
            const QByteArray piece = read(1);
            if (piece.isEmpty())
                break;
            pieces << piece;
            received += piece.size();
        }
        return pieces;
    }

    // True when nothing comes for ms milliseconds.
    bool staysQuiet(int ms)
    {
        // Consumes nothing, so what did come can still be read afterwards. Only a timeout counts
        // as quiet: poll also returns at once when the other side hangs up, and that gives false.
        pollfd fd { m_fd, POLLIN, 0 };
        return ::poll(&fd, 1, ms) == 0;
    }

    // Reads until the terminal reports that its other side is gone, by the end of input
    // or EIO; false when the drive holds it on.
    bool seesHangUp()
    {
        // Output the drive sent before it hung up is still waiting in the terminal, so it is read
        // and thrown away until the end shows.
        for (;;) {
            pollfd fd { m_fd, POLLIN, 0 };
            if (::poll(&fd, 1, patienceMs) <= 0)
                return false;
            char buffer[4096];
            const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno == EIO))
                return true;
            // EINTR and EAGAIN say nothing about the other side, so the loop polls again; other
            // errors are no proof of a hang-up.
            if (count < 0 && errno != EINTR && errno != EAGAIN)
                return false;
        }
    }

private:
    // Owned: opened in the constructor and closed in the destructor, so the scope of a Peer
    // decides how long the test holds the terminal open.
    int m_fd;
};

// Feeds bytes to the model and returns its reply. The model keeps what it is told, so each request
// must pass through here once and in the order the drive gets it: after PN10=-20, a later ULC
// answer contains that value.
QByteArray answerOf(DriveLogic &model, const QByteArray &bytes)
{
    return QByteArray::fromStdString(model.receive(bytes.toStdString(), DriveClock::now()).reply);
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that need a
// file to be absent ask QFile::exists instead.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes sent to the drive and the exact answer that must come back (none: nothing is
// read, so an answer that should not have come shows up in the next one).
using Exchange = std::pair<QByteArray, QByteArray>;
using Records = QMap<QString, QByteArray>;

// A step of a session with the drive: bytes for its line and the exact answer there, as
// an Exchange, or (a command) a line for its standard input and the answer line there.
struct Step
{
    QByteArray sent;
    QByteArray answer;
    // The default lets a step written with two values be an exchange on the line; only steps for
    // standard input spell out the third.
    bool command = false;
};

// The whole answer to ?VER, 46 bytes in three lines. Many tests use it as a probe, because it
// shows in one exact comparison that the drive takes commands and that nothing unexpected was sent
// before it.
const QByteArray version = "Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";

// A Modbus RTU master on the drive's terminal, as the configurator's Modbus page uses
// one: connected, addressing `slave`, waiting at most responseMs for each reply.
class ModbusMaster
{
public:
    // The context is owned with modbus_free as its deleter. When connecting fails it is dropped at
    // once, so a null m_context is what isConnected reports; the tests check that before any
    // request.
    ModbusMaster(const QString &path, int slave, int responseMs)
        : m_context(modbus_new_rtu(QFile::encodeName(path).constData(), 38400, 'N', 8, 1), modbus_free)
    {
        if (!m_context || modbus_connect(m_context.get()) != 0) {
            qWarning("no Modbus master on %s: %s", qPrintable(path), modbus_strerror(errno));
            m_context.reset();
            return;
        }
        modbus_set_slave(m_context.get(), slave);
        // libmodbus wants seconds and microseconds apart, the latter below one million: 2000 ms
        // becomes 2 s and 0 µs, 300 ms becomes 0 s and 300000 µs.
        modbus_set_response_timeout(m_context.get(), uint32_t(responseMs / 1000), uint32_t(responseMs % 1000 * 1000));
    }
    ~ModbusMaster()
    {
        // modbus_free releases the memory but does not close the port, so the port is closed here,
        // before the member's deleter runs.
        if (m_context)
            modbus_close(m_context.get());
    }

    bool isConnected() const { return bool(m_context); }
    modbus_t *context() const { return m_context.get(); }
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

// For the drive started next: its files may grow to `bytes` only, and SIGXFSZ is as
// whoever starts it leaves it, ignored or at its default (which kills).
void limitFiles(QProcess &drive, rlim_t bytes, bool ignoreSignal)
{
    drive.setChildProcessModifier([bytes, ignoreSignal] {
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
    });
}

// Whether a count of bytes, sampled at times (in nanoseconds from when the first could have
// gone), was never ahead of a line whose bytes take byteNs each.
bool neverAheadOfTheLine(const QList<std::pair<qint64, qsizetype>> &samples, qint64 byteNs)
{
    for (const auto &[ns, bytes] : samples) {
        // The division rounds down, and the one byte on top covers the byte under way. With
        // 1041667 ns a byte, 20 ms make 19 whole bytes, so a count of 20 passes and 21 fails.
        if (bytes > ns / byteNs + 1) {
            qWarning("%lld bytes after %lld ms", qlonglong(bytes), ns / 1'000'000);
            return false;
        }
    }
    return true;
}

}

// The macro specialises a template of the global namespace, so it has to stand outside the unnamed
// one. It lets lists of Step travel through the test data columns.
Q_DECLARE_METATYPE(Step)

class tst_VirtualDrive : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds its work by slot: init and cleanup run around each data row, a slot ending in
    // _data fills the rows for the slot named without that ending, and the remaining private slots
    // are the tests.
    void init();
    void cleanup();

    void answersOnTheTerminal();
    void answersFasterThanThePeerReads();
    void peerThatNeverReads();
    void recordStartsAfresh();
    void recordOnAFullDisk();
    void recordsTransfers_data();
    void recordsTransfers();
    void replyDelay_data();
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
    void modbusFramesBySilence_data();
    void modbusFramesBySilence();
    void modbusAnswerWaitsTheSilence_data();
    void modbusAnswerWaitsTheSilence();
    void modbusMasterThatNeverReads();
    void modbusDroppedConfirmationIsNoConfirmedWrite();
    void modbusWriteRecordOnAFullDisk_data();
    void modbusWriteRecordOnAFullDisk();
    void modbusTablesFollowTheMotor();
    void modbusSlavesShareTheLine();
    void modbusSlaveFaults();
    void modbusUnplugAndPlug();
    void faultsOnTheLine_data();
    void faultsOnTheLine();
    void piecesArriveApart_data();
    void piecesArriveApart();
    void hangUpAfterLines_data();
    void hangUpAfterLines();
    void unplugAndPlug();
    void plugRefusedWhileTheLinkPathIsTaken();
    void valuesFollowTheMotor();
    void floodKeepsAnswersWhole_data();
    void floodKeepsAnswersWhole();
    void baudPacesTheLine_data();
    void baudPacesTheLine();
    void commandAnswers_data();
    void commandAnswers();
    void commandsInOneWriteThenEndOfInput();
    void runsOnWithoutStandardInput_data();
    void runsOnWithoutStandardInput();

private:
    // Starts the drive and reads its first line; empty when it did not come.
    QString start(const QStringList &arguments);

    // Made anew by init and deleted by cleanup for each row, so no files or process carry over
    // from one row to the next. Tests that use VirtualDrive leave m_drive unstarted.
    QTemporaryDir *m_dir = nullptr;
    QProcess *m_drive = nullptr;
};

// Only prepares the process; starting it is left to the test, because arguments and standard input
// must be set before that. KORVANT_VIRTUAL_DRIVE has to be a string literal for QStringLiteral to
// take it.
void tst_VirtualDrive::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_drive = new QProcess;
    m_drive->setProgram(QStringLiteral(KORVANT_VIRTUAL_DRIVE));
}

// A failed check returns from the test at once, so the drive may still be running here. It is
// killed and waited for before its folder is deleted, so that it cannot write there while the
// folder is being removed.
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
    // Output can arrive in chunks that end inside the line, so waiting goes on until a newline is
    // there, or until the drive exits or stays silent too long. Output after the first line stays
    // in the process for the test to read.
    while (!m_drive->canReadLine() && m_drive->waitForReadyRead(patienceMs)) {
    }
    return QString::fromLocal8Bit(m_drive->readLine()).chopped(1);
}

// The same model serves both connections, since closing the port must not reset the drive's
// parameters. The requests also vary the line end (one has a bare LF) and the number of lines in
// one write.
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
    // Asked of the model only, so it is not added to sent. It guards against a hollow pass: if the
    // model had ignored the parameters, the drive could match it and still be wrong.
    QVERIFY(answerOf(model, "ULC\r\n").contains("\r\nPN10=-20\r\n"));

    // One record spans both connections, in the order the bytes were sent.
    QCOMPARE(contentOf(m_dir->filePath("received.bin")), sent);
    QCOMPARE(m_drive->state(), QProcess::Running);
}

// The 200 requests, 1000 bytes in all, are written before the first answer is read. Answers can
// thus back up in the terminal, and the drive has to keep what does not fit yet without dropping
// bytes or ceasing to read.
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

// A peer that asks and never reads: the terminal fills, and of what it cannot take the
// drive keeps a bounded amount and drops whole answers beyond it. Once the peer reads, it
// finds whole parameter blocks only, and the drive answers on.
void tst_VirtualDrive::peerThatNeverReads()
{
    const QString path = start({ "--record-dir", m_dir->path() });
    Peer peer(path);
    QVERIFY(peer.isOpen());
    DriveLogic model;
    const QByteArray request("ULC\r\n");
    const QByteArray block = answerOf(model, request);
    const qsizetype requests = 2 * qsizetype(LinePump::maxWaiting) / block.size();
    for (qsizetype i = 0; i < requests; ++i)
        QVERIFY(peer.write(request));
    // Every request taken, and answered or dropped.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_dir->filePath("received.bin")).size(), requests * request.size(), patienceMs);

    QByteArray received;
    while (!peer.staysQuiet(300))
        received += peer.read(1);
    QVERIFY(received == block.repeated(received.size() / block.size()));
    // What the terminal itself holds comes on top of the bound.
    QVERIFY2(received.size() <= qsizetype(LinePump::maxWaiting) + 128 * 1024,
             qPrintable(QString::number(received.size())));
    QVERIFY(peer.write(request));
    QCOMPARE(peer.read(block.size()), block);
}

// A record that cannot grow, the file size limit's signal left at its default by whoever
// started the drive: the drive says which file failed and ends, its link removed, and the
// record holds what came before it, whole.
void tst_VirtualDrive::recordOnAFullDisk()
{
    const QByteArray requests = QByteArray("ULC\r\n").repeated(12);
    limitFiles(*m_drive, rlim_t(requests.size() + 4), false);
    const QString link = m_dir->filePath("drive");
    const QString path = start({ "--link", link, "--record-dir", m_dir->path() });
    QVERIFY(!path.isEmpty());
    Peer peer(link);
    QVERIFY(peer.isOpen());
    DriveLogic model;
    const QByteArray expected = answerOf(model, requests);
    QVERIFY(peer.write(requests));
    QCOMPARE(peer.read(expected.size()), expected);

    QVERIFY(peer.write(requests));
    QVERIFY(peer.seesHangUp());
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_drive->exitCode(), 1);
    QVERIFY(m_drive->readAllStandardError().contains("received.bin: File too large"));
    const QByteArray recorded = contentOf(m_dir->filePath("received.bin"));
    QVERIFY(recorded.startsWith(requests));
    QVERIFY(requests.repeated(2).startsWith(recorded));
    QVERIFY(!QFileInfo(link).isSymLink());
}

// A record folder describes one run: what an earlier run left there is gone.
void tst_VirtualDrive::recordStartsAfresh()
{
    // The two files test different things: received.bin must be replaced by the new run's bytes,
    // while program.bin must disappear, because this run downloads no program.
    for (const char *name : { "received.bin", "program.bin" }) {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }
    const QString path = start({ "--record-dir", m_dir->path() });
    Peer peer(path);
    // The explicit length is needed because the text starts with a NUL byte, at which a plain C
    // string would end: NUL, 0xff, CR and LF make four bytes and ULC with its CRLF five.
    const QByteArray bytes("\x00\xff\r\nULC\r\n", 9);
    QVERIFY(peer.write(bytes));
    DriveLogic model;
    const QByteArray expected = answerOf(model, bytes);
    // Reading the answer first makes sure the drive has taken the bytes; only then is its record
    // compared.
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
    // A NUL, a 0xff, a lone CR, a lone LF and a last line without an end: a record that handled
    // the data as text would differ. The length of 20 covers the part up to the LF, which a plain
    // C string would cut at the NUL.
    const QByteArray program = QByteArray("10 MA 1000\r\n20 \x00\xff\rX\n", 20) + "30 END";
    const QByteArray firmware = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";

    // SAVE C and SAVE P bring no answer of their own, so each is sent together with a command that
    // has one; an unexpected reply would then shift the bytes compared.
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
    // The loader asks for two confirmations, and the first Y is met with silence. The empty answer
    // means nothing is waited for there, and the next comparison would show a reply that came
    // after all.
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
    // The block is recorded although its end is not announced. The version answer that follows
    // proves the silence, because a late "Download Finished" would stand in front of it.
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

    // Joins the expected records only now, when everything sent is known. The map keeps its keys
    // sorted, which matches the listing by name below, so that comparison also fails on extra
    // files, hidden ones included.
    records.insert("received.bin", sent);
    const QDir folder = QFileInfo(drive.RecordFile("received.bin")).dir();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList(records.keys()));
    for (auto record = records.cbegin(); record != records.cend(); ++record)
        QCOMPARE(drive.ReadRecord(record.key()), record.value());
}

void tst_VirtualDrive::replyDelay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");

    QTest::newRow("--reply-delay") << QStringList { "--reply-delay", "400" } << QString();
    QTest::newRow("--fault late") << QStringList { "--fault", "late=400" } << QString();
    QTest::newRow("fault late") << QStringList {} << QString("fault late=400");
    // The two delays do not add up or override each other: with 0 and 400 ms, the longer one must
    // still hold the answer back.
    QTest::newRow("the later of both") << QStringList { "--fault", "late=0", "--reply-delay", "400" } << QString();
}

// An answer held back must not come early; when it comes, it is whole.
void tst_VirtualDrive::replyDelay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);

    VirtualDrive drive(arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    if (!command.isEmpty())
        QVERIFY(drive.Command(command));
    // Started before the request goes out, so the measured time includes the whole delay and a
    // correct drive cannot seem early. There is no upper bound apart from the patience of the
    // read.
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
    QTest::newRow("SIGHUP") << SIGHUP << QStringList() << QByteArray("ULC");
    QTest::newRow("SIGTERM, Modbus") << SIGTERM << QStringList { "--modbus" } << QByteArray::fromHex("01069dd0");
    QTest::newRow("SIGINT, Modbus paced")
        << SIGINT << QStringList { "--modbus", "--baud", "300" } << QByteArray::fromHex("01069dd00001665f");
    QTest::newRow("SIGHUP, Modbus") << SIGHUP << QStringList { "--modbus" } << QByteArray::fromHex("0106");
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
        // Nothing reports that the drive has taken the bytes, so it gets a moment to do so before
        // the terminal is closed and the signal sent.
        QTest::qWait(50);
    }

    // Sent with kill because QProcess::terminate knows only SIGTERM. A process that dies of the
    // signal is reported as CrashExit, so NormalExit with code 0 shows that the drive caught it
    // and ended by itself.
    QCOMPARE(::kill(pid_t(m_drive->processId()), signal), 0);
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_drive->exitCode(), 0);
    // Asks about the link itself. QFileInfo::exists follows a link, so one left pointing at the
    // vanished terminal would look as if it had been removed.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(m_drive->readAllStandardError(), QByteArray());
}

void tst_VirtualDrive::linkReplacesLink()
{
    const QString link = m_dir->filePath("drive");
    // A link whose target does not exist, such as a drive that was killed leaves behind. The new
    // run must take over its name.
    QVERIFY(QFile::link("/nonexistent/device", link));

    const QString path = start({ "--link", link });
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    // QDir::System is needed for links to devices or to nothing to be listed. The single entry
    // shows that replacing the link left no temporary name beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList { "drive" });

    m_drive->terminate();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Only a symbolic link may be replaced. With a regular file in its place, the drive must give up
// with exit code 1, print no terminal path and leave the content as it was.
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
    // Part of what the drive says is wrong; empty: not looked at.
    QTest::addColumn<QByteArray>("complaint");

    QTest::newRow("help") << QStringList { "--help" } << 0 << true << QByteArray();
    QTest::newRow("values zero") << QStringList { "--values=0" } << 2 << false
                                 << QByteArray("option '--values' needs a whole number of bytes per second");
    QTest::newRow("values with modbus") << QStringList { "--modbus", "--values" } << 2 << false
                                        << QByteArray("option '--values' does not apply to --modbus");
    QTest::newRow("unknown option") << QStringList { "--bogus" } << 2 << false << QByteArray();
    QTest::newRow("short option") << QStringList { "-x" } << 2 << false << QByteArray();
    QTest::newRow("stray argument") << QStringList { "extra" } << 2 << false << QByteArray();
    QTest::newRow("link without path") << QStringList { "--link" } << 2 << false << QByteArray();
    QTest::newRow("empty record folder") << QStringList { "--record-dir", "" } << 2 << false << QByteArray();
    QTest::newRow("record folder that cannot be made") << QStringList { "--record-dir", "/dev/null" } << 1 << false << QByteArray();
    QTest::newRow("idle time zero") << QStringList { "--idle-ms", "0" } << 2 << false << QByteArray();
    QTest::newRow("idle time not a number") << QStringList { "--idle-ms", "3x" } << 2 << false << QByteArray();
    QTest::newRow("negative reply delay") << QStringList { "--reply-delay", "-5" } << 2 << false << QByteArray();
    QTest::newRow("reply delay beyond range") << QStringList { "--reply-delay", "99999999999" } << 2 << false << QByteArray();
    QTest::newRow("switch with a value") << QStringList { "--silent=1" } << 2 << false << QByteArray();
    QTest::newRow("slave id zero") << QStringList { "--modbus", "--slave-id", "0" } << 2 << false << QByteArray();
    QTest::newRow("slave id beyond 247") << QStringList { "--modbus", "--slave-id", "248" } << 2 << false << QByteArray();
    QTest::newRow("baud zero") << QStringList { "--modbus", "--baud", "0" } << 2 << false << QByteArray();
    QTest::newRow("baud not a number") << QStringList { "--modbus", "--baud", "9600x" } << 2 << false << QByteArray();
    QTest::newRow("slave id without Modbus") << QStringList { "--slave-id", "3" } << 2 << false << QByteArray();
    QTest::newRow("baud zero without Modbus") << QStringList { "--baud", "0" } << 2 << false << QByteArray("'--baud'");
    QTest::newRow("loader with Modbus") << QStringList { "--modbus", "--loader" } << 2 << false << QByteArray();
    QTest::newRow("idle time with Modbus") << QStringList { "--idle-ms", "100", "--modbus" } << 2 << false << QByteArray();
    QTest::newRow("never finishing with Modbus") << QStringList { "--modbus", "--never-finish" } << 2 << false << QByteArray();
    QTest::newRow("fault with Modbus") << QStringList { "--modbus", "--fault", "garbled" } << 2 << false
                                       << QByteArray("option '--fault' does not apply to --modbus");
    QTest::newRow("fault without a mode") << QStringList { "--fault" } << 2 << false << QByteArray("'--fault'");
    QTest::newRow("unknown fault mode") << QStringList { "--fault", "bogus" } << 2 << false
                                        << QByteArray("option '--fault': unknown fault mode 'bogus'; the modes are ");
    QTest::newRow("pieces zero") << QStringList { "--fault", "pieces=0" } << 2 << false
                                 << QByteArray("option '--fault': pieces[=MS]: MS must be a whole number of milliseconds");
    QTest::newRow("late without its time") << QStringList { "--fault", "late" } << 2 << false
                                           << QByteArray("option '--fault': late=MS: MS must be");
    QTest::newRow("garbled with an argument") << QStringList { "--fault=garbled=1" } << 2 << false
                                              << QByteArray("option '--fault': garbled takes no argument");
    QTest::newRow("hang-up after no line") << QStringList { "--fault", "hangup-after-lines=0" } << 2 << false
                                           << QByteArray("option '--fault': hangup-after-lines=N: N must be");
    QTest::newRow("flood not a number") << QStringList { "--fault", "flood=fast" } << 2 << false
                                        << QByteArray("option '--fault': flood[=BYTES_PER_S]: BYTES_PER_S must be");
}

void tst_VirtualDrive::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);
    QFETCH(QByteArray, complaint);

    // Started without waiting for a first line, since each row must end by itself; a drive that
    // accepted a bad option would run on and fail the wait.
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
        // An empty complaint is contained in any text, so rows without one only ask that something
        // was said.
        QVERIFY2(err.contains(complaint), err.constData());
    }
}

// The writes a master has seen confirmed are in the record, in order, and stay in the
// registers.
void tst_VirtualDrive::modbusMasterWrites()
{
    VirtualDrive drive({ "--modbus" });
    ModbusMaster master(drive.SlavePath(), 1, 2000);
    QVERIFY(master.isConnected());

    // libmodbus returns 1 only after the drive's reply has confirmed the write, so the record can
    // be read straight after it without waiting.
    QCOMPARE(master.write(40400, 1), 1);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n"));
    QCOMPARE(master.write(0, 65535), 1);
    // The highest address there is; its value 0x1234 appears in the record in decimal, as 4660.
    QCOMPARE(master.write(65535, 0x1234), 1);
    QCOMPARE(master.write(40400, 2), 1);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n0 65535\n65535 4660\n40400 2\n"));

    QCOMPARE(master.read(40400), 2);
    QCOMPARE(master.read(65535), 0x1234);
    // A register nobody has written reads as 0, which read keeps apart from the -1 of a failure.
    QCOMPARE(master.read(1), 0);
    // The first request as it was on the line: slave 01, function 06, register 9dd0 (40400), value
    // 0001 and the CRC. The other requests follow it in the record, hence only the first eight
    // bytes.
    QCOMPARE(drive.ReadRecord("received.bin").left(8), QByteArray::fromHex("01069dd00001665f"));
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 1\n0 65535\n65535 4660\n40400 2\n"));
}

// A master that addresses another device id waits in vain; the next request for the
// drive's own id is answered as ever.
void tst_VirtualDrive::modbusOtherSlaveGetsNoAnswer()
{
    VirtualDrive drive({ "--modbus", "--slave-id", "7" });
    // The short timeout is waited out in full by the request that gets no answer, so it sets how
    // long the test takes.
    ModbusMaster master(drive.SlavePath(), 1, 300);
    QVERIFY(master.isConnected());

    QCOMPARE(master.write(40400, 1), -1);
    QCOMPARE(errno, ETIMEDOUT);
    master.setSlave(7);
    QCOMPARE(master.write(40400, 9), 1);
    // The unanswered write of 1 to the same register must not appear, although the drive saw its
    // bytes on the line.
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("40400 9\n"));
}

void tst_VirtualDrive::modbusExchanges_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Frames in hexadecimal, CRC included.
    QTest::addColumn<QList<Exchange>>("exchanges");
    QTest::addColumn<QByteArray>("writes");

    const QByteArray write40400 = "01069dd00001665f";
    // Two registers from 0 give ffff for the written one and 0000 for its untouched neighbour. Two
    // from ffff would need a register after the last, so the answer is an exception: function 03
    // with its top bit set, 83, and code 02 for an illegal address.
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
    // Slave 00 addresses all slaves: the write of 7 to register 5 is not answered but does take
    // effect, as the read after it shows. The record of writes leaves it out all the same. The
    // frame with CRC 0000 is neither answered nor carried out.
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
    // Id 17 is 11 in the frames. A request for slave 1, answered in the other rows, is now someone
    // else's.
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
    // Valid requests are neither answered nor listed as writes, but their bytes must still be in
    // received.bin, which the test compares for every row.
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
        // A request left unanswered is followed by the next one once the line has been
        // quiet a while, as a master that gave up on it sends it: right after it, the two
        // would be one frame.
        if (answer.isEmpty())
            QVERIFY(peer.staysQuiet(200));
        else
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

    // 16 bytes of ten bits are 160 bits, and 9600 baud carry 9.6 bits a millisecond: about 16.7 ms
    // a write, 167 ms for the ten.
    QTest::newRow("9600 baud") << QStringList { "--baud", "9600" } << 10 << 16 * 10 / 9.6;
    QTest::newRow("turnaround") << QStringList { "--reply-delay", "40" } << 4 << 40.0;
    // The delay comes on top of the time on the line: 16.7 + 20 ms a write, about 183 ms for the
    // five.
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
    // Generous, so that a busy machine does not fail the test: for the row at 9600 baud the limit
    // is about 2.7 s against a minimum of 167 ms.
    QVERIFY2(elapsedMs < 4 * leastMs + 2000, qPrintable(QString("%1 ms").arg(elapsedMs)));
}

void tst_VirtualDrive::modbusFramesBySilence_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Frames in hexadecimal, CRC included, each followed by a silence; an exchange without
    // an answer is followed by 200 ms of quiet on the line.
    QTest::addColumn<QList<Exchange>>("exchanges");
    QTest::addColumn<QByteArray>("writes");

    const Exchange read100{"010300640001c5d5", "01030203e8b8fa"};
    const QByteArray write40400 = "01069dd00001665f";
    QTest::newRow("read exception status gets exception 01, and the slave goes on")
        << QStringList{} << QList<Exchange>{{"010741e2", "0187018230"}, read100} << QByteArray();
    QTest::newRow("other functions not served, with data or without")
        << QStringList{} << QList<Exchange>{{"0141c010", "01c101b050"}, {"010800001234ed7c", "01880187c0"}, read100}
        << QByteArray();
    QTest::newRow("a wrong count of values or a wrong length gets exception 03")
        << QStringList {}
        << QList<Exchange> {
               { "01030000000045ca", "0183030131" },
               { "01030000007ec5ea", "0183030131" },
               { "0110000000020300013614", "0190030c01" },
               { "010300640001001553", "0183030131" },
               read100,
           }
        << QByteArray();
    QTest::newRow("a request split by a silence is dropped")
        << QStringList{} << QList<Exchange>{{"01069dd0", ""}, {"0001665f", ""}, read100} << QByteArray();
    QTest::newRow("junk, a silence, then a request")
        << QStringList{} << QList<Exchange>{{"01100000007bf6", ""}, {write40400, write40400}, {"ff", ""}, read100}
        << QByteArray("40400 1\n");
    QTest::newRow("requests with no silence between them are one frame, too long to be any")
        << QStringList{} << QList<Exchange>{{write40400.repeated(40), ""}, {write40400, write40400}}
        << QByteArray("40400 1\n");
    QTest::newRow("broadcasts are carried out by every slave and answered by none")
        << QStringList { "--slave-id", "3", "--slave-id", "7" }
        << QList<Exchange> {
               { "000600050007d9d8", "" },
               { "00074072", "" },
               { "0008000012abacc5", "" },
               { "03030005000195e9", "03030200078046" },
               { "070300050001946d", "07030200077186" },
           }
        << QByteArray();
}

// Exact frames on a raw terminal, cut by silence as a slave on a real line cuts them:
// every answer, exceptions included, comes at once (libmodbus waited 0.5 s before some),
// and the drive serves on.
void tst_VirtualDrive::modbusFramesBySilence()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Exchange>, exchanges);
    QFETCH(QByteArray, writes);

    VirtualDrive drive(QStringList{"--modbus"} + arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    QByteArray sent;
    for (const auto& [request, answer] : exchanges) {
        const QByteArray bytes = QByteArray::fromHex(request);
        sent += bytes;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(peer.write(bytes));
        if (answer.isEmpty()) {
            QVERIFY(peer.staysQuiet(200));
        } else {
            QCOMPARE(peer.read(answer.size() / 2).toHex(), answer);
            QCOMPARE_LT(clock.elapsed(), 250);
        }
    }
    QVERIFY(peer.staysQuiet(300));
    QCOMPARE(drive.ReadRecord("received.bin").toHex(), sent.toHex());
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), writes);
}

void tst_VirtualDrive::modbusAnswerWaitsTheSilence_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<qint64>("silenceNs");

    QTest::newRow("1200 baud: 3.5 characters") << 1200 << qint64(7 * 8'333'334 / 2);
    QTest::newRow("38400 baud: 1.75 ms") << 38400 << qint64(1'750'000);
}

// The answer's first byte comes no sooner than the request's 8 bytes, the silence that
// ends it, and its own byte time after the request was written.
void tst_VirtualDrive::modbusAnswerWaitsTheSilence()
{
    QFETCH(int, baud);
    QFETCH(qint64, silenceNs);

    VirtualDrive drive({"--modbus", "--baud", QString::number(baud)});
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    const qint64 byteNs = LinePacer::byteTimeAt(baud).count();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(peer.write(QByteArray::fromHex("010300640001c5d5")));
        const QByteArray first = peer.read(1);
        const qint64 elapsedNs = clock.nsecsElapsed();
        QCOMPARE((first + peer.read(7 - first.size())).toHex(), QByteArray("01030203e8b8fa"));
        QCOMPARE_GE(elapsedNs, 9 * byteNs + silenceNs);
    }
}

// A master that sends requests and never reads the answers: the terminal fills, and of
// what it cannot take the drive keeps a little and drops whole answers beyond that. Once
// the master reads, it finds whole answers only, and the drive answers on.
void tst_VirtualDrive::modbusMasterThatNeverReads()
{
    VirtualDrive drive({"--modbus"});
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    const QByteArray request = QByteArray::fromHex("01030000007d85eb"); // 125 registers, 255 bytes back
    constexpr int requests = 400;
    for (int i = 0; i < requests; ++i) {
        QVERIFY(peer.write(request));
        // The silence that ends the request.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QByteArray received;
    while (!peer.staysQuiet(300))
        received += peer.read(1);

    const QByteArray answer = received.left(255);
    QVERIFY(answer.startsWith(QByteArray::fromHex("0103fa")));
    QCOMPARE(received, answer.repeated(received.size() / 255));
    QVERIFY2(received.size() < 90 * 1024, qPrintable(QString::number(received.size())));
    QVERIFY(peer.write(request));
    QCOMPARE(peer.read(255), answer);
}

// Writes behind a master that does not read, their confirmations dropped at the bound: each
// is carried out, but the record holds only the writes whose confirmations reached the
// master.
void tst_VirtualDrive::modbusDroppedConfirmationIsNoConfirmedWrite()
{
    VirtualDrive drive({ "--modbus" });
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    const QByteArray read = QByteArray::fromHex("01030000007d85eb"); // 125 registers, 255 bytes back
    // More than the terminal and the bound hold.
    for (int i = 0; i < 400; ++i) {
        QVERIFY(peer.write(read));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    constexpr int writes = 5;
    for (int value = 1; value <= writes; ++value) {
        QByteArray write = QByteArray::fromHex("01069dd000") + char(value);
        const std::uint16_t crc = rtuCrc({ reinterpret_cast<const std::uint8_t *>(write.constData()), 6 });
        write += char(crc & 0xff);
        write += char(crc >> 8);
        QVERIFY(peer.write(write));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QString held;
    QTRY_VERIFY((drive.Command("show 1 holding 40400 1", &held), held == QString("ok %1").arg(writes)));

    QByteArray received;
    while (!peer.staysQuiet(300))
        received += peer.read(1);
    QByteArray confirmed;
    for (qsizetype at = 0; at + 2 <= received.size();) {
        const bool isWrite = received[at + 1] == 0x06;
        if (isWrite)
            confirmed += QByteArray::number(40400) + ' ' + QByteArray::number(int(quint8(received[at + 5]))) + '\n';
        at += isWrite ? 8 : 255;
    }
    QVERIFY2(confirmed.count('\n') < writes, confirmed.constData());
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), confirmed);
}

// A record of writes that cannot grow: the write it cannot record is not confirmed, the
// drive says why and ends, and the record holds whole lines of the writes confirmed;
// whoever started the drive may have left the file size limit's signal at its default.
void tst_VirtualDrive::modbusWriteRecordOnAFullDisk_data()
{
    QTest::addColumn<bool>("signalIgnored");
    QTest::newRow("SIGXFSZ ignored") << true;
    QTest::newRow("SIGXFSZ at its default") << false;
}

void tst_VirtualDrive::modbusWriteRecordOnAFullDisk()
{
    QFETCH(bool, signalIgnored);
    // Nine lines of 12 bytes are more than the 100 the drive may write; the 72 bytes
    // received by then fit.
    limitFiles(*m_drive, 100, signalIgnored);
    const QString path = start({"--modbus", "--record-dir", m_dir->path()});
    QVERIFY(!path.isEmpty());
    Peer peer(path);
    QVERIFY(peer.isOpen());
    const QByteArray write = QByteArray::fromHex("01069dd0ffffa62f"); // 40400 65535
    for (int i = 0; i < 8; ++i) {
        QVERIFY(peer.write(write));
        QCOMPARE(peer.read(write.size()).toHex(), write.toHex());
    }
    QVERIFY(peer.write(write));
    QVERIFY(peer.seesHangUp());
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 1);
    QVERIFY(m_drive->readAllStandardError().contains("modbus-writes.txt: File too large"));
    QCOMPARE(contentOf(m_dir->filePath("modbus-writes.txt")), QByteArray("40400 65535\n").repeated(8));
}

// The tables a master reads: the start values, the motor's readings moving while it
// runs, and an exception past the end of each small table.
void tst_VirtualDrive::modbusTablesFollowTheMotor()
{
    VirtualDrive drive({ "--modbus" });
    ModbusMaster master(drive.SlavePath(), 1, 2000);
    QVERIFY(master.isConnected());
    modbus_t *context = master.context();

    uint16_t held[2] = {};
    QCOMPARE(modbus_read_registers(context, 100, 2, held), 2);
    QCOMPARE(QList<int>({ held[0], held[1] }), QList<int>({ 1000, 200 }));
    QCOMPARE(modbus_read_registers(context, 120, 2, held), 2);
    QCOMPARE(held[0] << 16 | held[1], 20260103);
    uint16_t readings[7] = {};
    QCOMPARE(modbus_read_input_registers(context, 0, 7, readings), 7);
    QCOMPARE(QList<int>({ readings[0], readings[1], readings[2], readings[3], readings[4] }), QList<int>({ 0, 0, 0, 0, 3105 }));
    QCOMPARE(std::bit_cast<float>(uint32_t(readings[5]) << 16 | readings[6]), 36.5f);
    uint8_t inputs[3] = {};
    QCOMPARE(modbus_read_input_bits(context, 0, 3, inputs), 3);
    QCOMPARE(QList<int>({ inputs[0], inputs[1], inputs[2] }), QList<int>({ 1, 0, 0 }));

    const uint8_t servoAndRun[2] = { 1, 1 };
    QCOMPARE(modbus_write_bits(context, 0, 2, servoAndRun), 2);
    QTest::qWait(200);
    QCOMPARE(modbus_read_input_registers(context, 0, 4, readings), 4);
    const int position = int(uint32_t(readings[0]) << 16 | readings[1]);
    // 1000 rpm is 166,667 counts a second.
    QVERIFY2(position > 30'000 && position < 200'000, qPrintable(QString::number(position)));
    QCOMPARE(int16_t(readings[2]), 1000);
    QVERIFY(readings[3] >= 200);
    QCOMPARE(modbus_read_input_bits(context, 0, 3, inputs), 3);
    QCOMPARE(QList<int>({ inputs[0], inputs[1], inputs[2] }), QList<int>({ 1, 1, 1 }));
    QString shown;
    QVERIFY(drive.Command("show 1 input 0 2", &shown));
    const QStringList words = shown.split(' ');
    QVERIFY(int(words[1].toUInt() << 16 | words[2].toUInt()) > position);

    // Turning backwards, the position comes down; stopped, it stays.
    QCOMPARE(modbus_write_register(context, 100, uint16_t(-3000)), 1);
    QTest::qWait(100);
    QCOMPARE(modbus_write_bit(context, 1, 0), 1);
    QCOMPARE(modbus_read_input_registers(context, 0, 3, readings), 3);
    const int stopped = int(uint32_t(readings[0]) << 16 | readings[1]);
    QVERIFY(stopped < position);
    QCOMPARE(readings[2], 0);
    QTest::qWait(50);
    QCOMPARE(modbus_read_input_registers(context, 0, 2, readings), 2);
    QCOMPARE(int(uint32_t(readings[0]) << 16 | readings[1]), stopped);

    QCOMPARE(modbus_read_input_registers(context, 15, 2, readings), -1);
    QCOMPARE(errno, EMBXILADD);
    QCOMPARE(modbus_read_bits(context, 16, 1, inputs), -1);
    QCOMPARE(errno, EMBXILADD);
    QCOMPARE(modbus_read_input_bits(context, 10, 7, inputs), -1);
    QCOMPARE(errno, EMBXILADD);
}

// Two slaves on one line, as two drives on a bus: each answers its own id from tables
// of its own, and an id neither has gets no answer.
void tst_VirtualDrive::modbusSlavesShareTheLine()
{
    VirtualDrive drive({ "--modbus", "--slave-id", "3", "--slave-id", "7" });
    ModbusMaster master(drive.SlavePath(), 3, 300);
    QVERIFY(master.isConnected());
    QCOMPARE(master.write(10, 33), 1);
    master.setSlave(7);
    QCOMPARE(master.write(10, 77), 1);
    QCOMPARE(master.read(10), 77);
    master.setSlave(5);
    QCOMPARE(master.read(10), -1);
    QCOMPARE(errno, ETIMEDOUT);
    QString shown;
    QVERIFY(drive.Command("show 3 holding 10 1", &shown));
    QCOMPARE(shown, QString("ok 33"));
    QVERIFY(drive.Command("set 7 holding 10 1 2", &shown));
    master.setSlave(7);
    QCOMPARE(master.read(11), 2);
    QCOMPARE(drive.ReadRecord("modbus-writes.txt"), QByteArray("10 33\n10 77\n"));
}

// One slave silent or late while the other answers as ever; "fault none" ends both.
void tst_VirtualDrive::modbusSlaveFaults()
{
    VirtualDrive drive({ "--modbus", "--slave-id", "3", "--slave-id", "7", "--fault", "silent-id=7" });
    ModbusMaster master(drive.SlavePath(), 7, 300);
    QVERIFY(master.isConnected());
    QCOMPARE(master.read(100), -1);
    QCOMPARE(errno, ETIMEDOUT);
    master.setSlave(3);
    QCOMPARE(master.read(100), 1000);

    QVERIFY(drive.Command("fault late-id=3:400"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(master.read(100), -1);  // later than the master waits
    QCOMPARE(errno, ETIMEDOUT);
    QTest::qWait(300);  // the late answer goes by
    modbus_set_response_timeout(master.context(), 1, 0);
    modbus_flush(master.context());
    clock.restart();
    QCOMPARE(master.read(100), 1000);
    QCOMPARE_GE(clock.elapsed(), 400);

    QVERIFY(drive.Command("fault none"));
    master.setSlave(7);
    clock.restart();
    QCOMPARE(master.read(100), 1000);
    QCOMPARE_LT(clock.elapsed(), 400);
}

// Unplugged, the master's port fails; plugged in again, a master on the link reaches the
// same slave, its registers as they were.
void tst_VirtualDrive::modbusUnplugAndPlug()
{
    VirtualDrive drive({ "--modbus" });
    {
        ModbusMaster master(drive.LinkPath(), 1, 500);
        QVERIFY(master.isConnected());
        QCOMPARE(master.write(5, 55), 1);
        QVERIFY(drive.Command("unplug"));
        QCOMPARE(master.read(5), -1);
        QVERIFY(errno != ETIMEDOUT);
    }
    QString plugged;
    QVERIFY(drive.Command("plug", &plugged));
    QVERIFY(plugged.startsWith("ok /dev/pts/"));
    ModbusMaster master(drive.LinkPath(), 1, 500);
    QVERIFY(master.isConnected());
    QCOMPARE(master.read(5), 55);
}

void tst_VirtualDrive::faultsOnTheLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<Step>>("steps");

    // Steps for the drive's standard input, as the third value says; the rows put them between
    // exchanges to change modes while the drive runs.
    const Step garbled { "fault garbled", "ok", true };
    const Step none { "fault none", "ok", true };
    // One letter changes in each answer: the last letter of its first line becomes the next in the
    // alphabet, so now turns into nox and (Y/N) into (Y/O). In the version answer this hits the r
    // of Ver, as only digits and dots follow it, and the other two lines stay as they are.
    QTest::newRow("garbled prompts")
        << QStringList { "--fault", "garbled", "--idle-ms", "50" }
        << QList<Step> {
               { "DLC\r\n", "Please download the data nox\r\n" },
               { "{\r\nPN10=1500\r\n}\r\n", "Download Finishee\r\n" },
               { "MD=5\r\n", "Ol\r\n" },
               { "DLP\r\n", "Continue? (Y/O)\r\n" },
               { "Y\r\n", "Please download the program nox\r\n" },
               { "10 END\r\n", "Download Finishee\r\n" },
               { "MT=H8610\r\n", "Are you sure? (Y/O)\r\n" },
               { "RESET H\r\n", "System standbz\r\n" },
               { "?VER\r\n", "Ves.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n" },
           };
    QTest::newRow("garbled prompts of the loader")
        << QStringList { "--loader", "--fault", "garbled" }
        << QList<Step> {
               { "\r\n", "Enter Y/N pleasf\r\n" },
               { "Y\r\nY\r\n", "Please download the progran\r\n" },
               { ":00000001FF\r\n", "Download finishee\r\n" },
           };
    QTest::newRow("garbled on command, and off again")
        << QStringList {}
        << QList<Step> { { "MD=5\r\n", "Ok\r\n" }, garbled, { "MD=5\r\n", "Ol\r\n" }, none, { "MD=5\r\n", "Ok\r\n" } };
    // Garbling, pieces and delay act on one answer at the same time; splitting and delaying it
    // must leave the garbled bytes in order.
    QTest::newRow("modes together")
        << QStringList { "--fault", "garbled", "--fault", "pieces=1", "--fault", "late=20" }
        << QList<Step> { { "?VER\r\n", "Ves.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n" } };
    // If the first value still counted, the answer would come after 100 s, long after read has
    // given up.
    QTest::newRow("a mode given again replaces it")
        << QStringList { "--fault", "late=100000", "--fault", "late=0" } << QList<Step> { { "?VER\r\n", version } };
    // fault none also cancels the delay set with --reply-delay, not just the fault modes;
    // otherwise the version would not come within the patience of read.
    QTest::newRow("none switches the command line's modes off")
        << QStringList { "--fault", "garbled", "--reply-delay", "100000", "--fault", "pieces=100000" }
        << QList<Step> { none, { "?VER\r\n", version } };
}

// The exact bytes on the line, and nothing more, under the fault modes.
void tst_VirtualDrive::faultsOnTheLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Step>, steps);

    VirtualDrive drive(arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    for (const Step &step : steps) {
        if (step.command) {
            QString answer;
            // The returned success is not needed here, because the answer line itself is compared.
            drive.Command(QString::fromLatin1(step.sent), &answer);
            QCOMPARE(answer.toLatin1(), step.answer);
        } else {
            QVERIFY(peer.write(step.sent));
            QCOMPARE(peer.read(step.answer.size()), step.answer);
        }
    }
    QVERIFY(peer.staysQuiet(300));
}

void tst_VirtualDrive::piecesArriveApart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("gapMs");

    QTest::newRow("--fault pieces, default gap") << QStringList { "--fault", "pieces" } << QString() << 5;
    QTest::newRow("fault pieces=30") << QStringList {} << QString("fault pieces=30") << 30;
}

// Each piece reaches the peer on its own, or with whole pieces around it, and they take
// at least the gaps between them.
void tst_VirtualDrive::piecesArriveApart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(int, gapMs);

    VirtualDrive drive(arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    if (!command.isEmpty())
        QVERIFY(drive.Command(command));

    // The offsets at which pieces must end. Their sizes run 1, 2, 3 and over again, so the ends
    // are 1, 3, 6, 7, 9, 12 and so on, the last one cut to the answer's size. The 46 bytes of the
    // version make 24 pieces.
    QList<qsizetype> ends;
    for (qsizetype end = 0, piece = 0; end < version.size(); ++piece)
        ends << (end = std::min(version.size(), end + piece % 3 + 1));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(peer.write("?VER\r\n"));
    const QByteArrayList pieces = peer.readPieces(version.size());
    const qint64 elapsedMs = clock.elapsed();

    QCOMPARE(pieces.join(), version);
    QList<qsizetype> readEnds;
    qsizetype received = 0;
    for (const QByteArray &piece : pieces) {
        received += piece.size();
        readEnds << received;
    }
    // The terminal may hand over several waiting pieces in one read, which is allowed: a read of 3
    // bytes covers the first two pieces. One that ends at byte 2 would mean that a piece was
    // split.
    for (const qsizetype end : readEnds)
        QVERIFY2(ends.contains(end), qPrintable(QString("a read ends at byte %1, inside a piece").arg(end)));
    QCOMPARE_GT(pieces.size(), 1);
    // 24 pieces have 23 gaps between them: at least 115 ms at the default 5 ms and 690 ms at 30
    // ms.
    QCOMPARE_GE(elapsedMs, (ends.size() - 1) * gapMs);
}

void tst_VirtualDrive::hangUpAfterLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<Exchange>>("opening");
    QTest::addColumn<QByteArray>("data");
    // How much of the data the drive takes before it hangs up.
    QTest::addColumn<int>("taken");
    // The answer to the data of the whole transfer, and its record.
    QTest::addColumn<QByteArray>("finished");
    QTest::addColumn<QString>("record");
    // An exchange showing where the drive is after the hang-up.
    QTest::addColumn<Exchange>("after");

    const QByteArray block = "{\r\nPN10=1500\r\nPN11=7\r\nPN12=9\r\n}\r\n";
    // The line count covers the transfer alone; the DLC before it does not count. Three lines are
    // the brace, PN10 and PN11. Afterwards the closing brace brings no answer and ?VER does, so
    // the drive is taking commands again.
    QTest::newRow("parameter block")
        << QStringList { "--fault", "hangup-after-lines=3" }
        << QList<Exchange> { { "DLC\r\n", "Please download the data now\r\n" } } << block
        << int(qstrlen("{\r\nPN10=1500\r\nPN11=7\r\n")) << QByteArray("Download Finished\r\n") << QString("parameters.bin")
        << Exchange { "}\r\n?VER\r\n", version };
    QTest::newRow("program")
        << QStringList { "--fault", "hangup-after-lines=2", "--idle-ms", "100" }
        << QList<Exchange> { { "DLP\r\n", "Continue? (Y/N)\r\n" }, { "Y\r\n", "Please download the program now\r\n" } }
        << QByteArray("10 MA 1000\r\n20 WAIT 5\r\n30 END\r\n") << int(qstrlen("10 MA 1000\r\n20 WAIT 5\r\n"))
        << QByteArray("Download Finished\r\n") << QString("program.bin") << Exchange { "?VER\r\n", version };
    const QByteArray firmware = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:020000040800F2\r\n:00000001FF\r\n";
    // After the hang-up the loader is back at its first question, so the whole opening can be gone
    // through again.
    QTest::newRow("firmware")
        << QStringList { "--loader", "--fault", "hangup-after-lines=1" }
        << QList<Exchange> { { "\r\n", "Enter Y/N please\r\n" }, { "Y\r\nY\r\n", "Please download the program\r\n" } }
        << firmware << int(qstrlen(":10000000000102030405060708090A0B0C0D0E0F78\r\n"))
        << QByteArray("Download finished\r\n") << QString("firmware.hex") << Exchange { "\r\n", "Enter Y/N please\r\n" };
}

// The peer sees the hang-up, the link is gone, and only what came before it is recorded;
// plugged in again, the drive answers on a new terminal under the same link, and the next
// transfer goes through.
void tst_VirtualDrive::hangUpAfterLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<Exchange>, opening);
    QFETCH(QByteArray, data);
    QFETCH(int, taken);
    QFETCH(QByteArray, finished);
    QFETCH(QString, record);
    QFETCH(Exchange, after);

    VirtualDrive drive(arguments);
    const QString link = drive.LinkPath();
    QCOMPARE(QFileInfo(link).symLinkTarget(), drive.SlavePath());
    QByteArray received;
    {
        Peer peer(link);
        QVERIFY(peer.isOpen());
        for (const auto &[bytes, answer] : opening) {
            received += bytes;
            QVERIFY(peer.write(bytes));
            QCOMPARE(peer.read(answer.size()), answer);
        }
        // The rest of the data is written too but lost with the terminal, so only the part up to
        // the hang-up counts as received.
        received += data.left(taken);
        QVERIFY(peer.write(data));
        QVERIFY(peer.seesHangUp());
        // Checked without waiting: by the time the peer notices the hang-up, the link must already
        // be gone. The drive therefore has to remove the link before it lets go of the terminal.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!peer.write("?VER\r\n"));
    }
    QCOMPARE(drive.ReadRecord("received.bin"), received);
    // A transfer that was cut off leaves no record of its own; its bytes are in received.bin only.
    QVERIFY(!QFile::exists(drive.RecordFile(record)));

    QString answer;
    QVERIFY(drive.Command("plug", &answer));
    QVERIFY(answer.startsWith("ok /dev/pts/"));
    // The answer is "ok " and the path of the new terminal; mid(3) drops the first three
    // characters. The new path may differ from the old one, which is why the test opens the link.
    QCOMPARE(QFileInfo(link).symLinkTarget(), answer.mid(3));
    Peer peer(link);
    QVERIFY(peer.isOpen());
    QVERIFY(peer.write(after.first));
    QCOMPARE(peer.read(after.second.size()), after.second);
    received += after.first;
    for (const auto &[bytes, answer] : opening) {
        received += bytes;
        QVERIFY(peer.write(bytes));
        QCOMPARE(peer.read(answer.size()), answer);
    }
    // Sent whole this time: the data has more lines than the mode's limit, yet the hang-up must
    // not happen again. received.bin runs on over both terminals.
    received += data;
    QVERIFY(peer.write(data));
    QCOMPARE(peer.read(finished.size()), finished);
    QCOMPARE(drive.ReadRecord(record), data);
    QCOMPARE(drive.ReadRecord("received.bin"), received);
}

// Pulled out in the middle of a parameter download, the drive forgets the download but
// keeps its parameters and its fault modes; plugged in again, it takes commands.
void tst_VirtualDrive::unplugAndPlug()
{
    VirtualDrive drive;
    const QString link = drive.LinkPath();
    QByteArray received = "DLC\r\n{\r\nPN10=5\r\n";
    // Held by pointer because this peer has to stay open through both unplug and plug, to show
    // that its terminal remains dead, and is closed in the middle of the test.
    auto first = std::make_unique<Peer>(link);
    QVERIFY(first->isOpen());
    QVERIFY(first->write("DLC\r\n"));
    QCOMPARE(first->read(30), QByteArray("Please download the data now\r\n"));
    QVERIFY(first->write("{\r\nPN10=5\r\n"));
    // A half-sent block gets no answer to wait for, so the record is polled until the bytes show
    // there. Without this, the unplug could overtake them.
    QTRY_COMPARE(drive.ReadRecord("received.bin"), received);

    QString answer;
    QVERIFY(drive.Command("unplug", &answer));
    QCOMPARE(answer, QString("ok"));
    QVERIFY(first->seesHangUp());
    // Both questions are needed: exists looks at the link's target and isSymLink at the link
    // itself, so a link to a vanished terminal is caught as well.
    QVERIFY(!QFileInfo(link).exists() && !QFileInfo(link).isSymLink());
    QVERIFY(!drive.Command("unplug", &answer));
    QCOMPARE(answer, QString("error: already unplugged"));
    // Modes can be set while unplugged and must still hold after the plug; the Ol below proves it.
    QVERIFY(drive.Command("fault garbled"));

    QVERIFY(drive.Command("plug", &answer));
    const QString path = answer.mid(3);
    QCOMPARE(answer, "ok " + path);
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    QVERIFY(!drive.Command("plug", &answer));
    QCOMPARE(answer, QString("error: already plugged in"));
    // The old peer is not joined to the new terminal, even if that has the same name.
    QVERIFY(!first->write("}\r\n"));
    first.reset();

    Peer peer(link);
    QVERIFY(peer.isOpen());
    DriveLogic model;
    // The drive took PN10=5 inside the download that was cut off; the model gets it as a plain
    // command to reach the same parameters.
    model.receive("PN10=5\r\n", DriveClock::now());
    // Nothing is expected for the closing brace, which belongs to a forgotten download. The
    // parameter block comes unaltered even while garbled is on, but the Ok after it is changed.
    const QByteArray expected = answerOf(model, "ULC\r\n") + "Ol\r\n";
    QVERIFY(peer.write("}\r\nULC\r\nMD=5\r\n"));
    received += "}\r\nULC\r\nMD=5\r\n";
    QCOMPARE(peer.read(expected.size()), expected);
    QVERIFY(peer.staysQuiet(100));
    QCOMPARE(drive.ReadRecord("received.bin"), received);
    QVERIFY(!QFile::exists(drive.RecordFile("parameters.bin")));
}

// A plug that cannot make its link leaves the drive unplugged, the file in the link's
// place untouched; once the place is free, it plugs in.
void tst_VirtualDrive::plugRefusedWhileTheLinkPathIsTaken()
{
    VirtualDrive drive;
    const QString link = drive.LinkPath();
    // Frees the link's name, so that the test can put a regular file there.
    QVERIFY(drive.Command("unplug"));
    {
        QFile file(link);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    QString answer;
    QVERIFY(!drive.Command("plug", &answer));
    QCOMPARE(answer, "error: " + link + " exists and is not a symbolic link: File exists");
    // A second refusal, this time of unplug, shows that the failed plug did not leave the drive
    // half plugged in.
    QVERIFY(!drive.Command("unplug", &answer));
    QCOMPARE(answer, QString("error: already unplugged"));
    QCOMPARE(contentOf(link), QByteArray("keep"));

    QVERIFY(QFile::remove(link));
    QVERIFY(drive.Command("plug", &answer));
    Peer peer(link);
    QVERIFY(peer.write("?VER\r\n"));
    QCOMPARE(peer.read(version.size()), version);
}

void tst_VirtualDrive::floodKeepsAnswersWhole_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");

    QTest::newRow("--fault flood") << QStringList { "--fault", "flood=20000" } << QString();
    QTest::newRow("fault flood, default rate") << QStringList {} << QString("fault flood");
    QTest::newRow("flood and answers in pieces")
        << QStringList { "--fault", "flood=20000", "--fault", "pieces=1" } << QString();
}

// The line carries nothing but whole flood lines, numbered on without a gap, and whole
// answers between them; switched off, the flood ends with a whole line.
// The values mode prints the motor's values between the answers; a move shows as a step
// response, and "values off" tells how many lines went out, every one of them received.
void tst_VirtualDrive::valuesFollowTheMotor()
{
    VirtualDrive drive({ "--values=20000" });
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    QByteArray stream = peer.read(19);
    QCOMPARE(stream, QByteArray("pos:0,vel:0,cur:0\r\n"));
    QVERIFY(peer.write("MA 5000\r\n?VER\r\n"));
    QElapsedTimer clock;
    clock.start();
    while (!stream.contains("pos:5000,vel:0,cur:0\r\n") && clock.elapsed() < 10'000)
        stream += peer.read(1);
    QVERIFY(stream.contains("pos:5000,vel:0,cur:0\r\n"));
    QString answer;
    QVERIFY(drive.Command("values off", &answer));
    while (!peer.staysQuiet(300))
        stream += peer.read(1);

    // The answer stays whole among the values.
    long long highest = 0;
    int lines = 0;
    QByteArrayList others;
    QVERIFY(stream.endsWith('\n'));
    for (const QByteArray &line : stream.chopped(1).split('\n')) {
        if (!line.startsWith("pos:")) {
            others << line;
            continue;
        }
        QVERIFY2(line.endsWith('\r'), line.constData());
        highest = std::max(highest, line.mid(4, line.indexOf(',') - 4).toLongLong());
        ++lines;
    }
    QCOMPARE(others, QByteArrayList({ "Ver.1.05\r", "NDR-4 KORVANT drive\r", "Build 2026-11\r" }));
    QVERIFY2(highest > 5000, QByteArray::number(highest).constData());
    QCOMPARE(answer, QStringLiteral("ok %1").arg(lines));
}

// The line carries nothing but whole flood lines, numbered on without a gap, and whole
// answers between them; switched off, the flood ends with a whole line.
void tst_VirtualDrive::floodKeepsAnswersWhole()
{
    // The test follows the line as a parser: stream holds what has been read, parsed is the offset
    // up to which it has been recognised, number the next flood line due, and answers those still
    // awaited. Bytes that fit neither the next flood line nor the first awaited answer fail the
    // test.
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);

    VirtualDrive drive(arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    if (!command.isEmpty())
        QVERIFY(drive.Command(command));

    DriveLogic model;
    const QByteArrayList requests { "?VER\r\n", "ULC\r\n", "MD=5\r\nEXIT\r\n", "?VER\r\n" };
    QByteArrayList answers;
    QByteArray stream;
    qsizetype parsed = 0;
    int number = 0;
    int floodLines = 0;
    // Takes what the stream holds whole, as far as it goes; false on anything else.
    const auto parse = [&]() {
        for (;;) {
            const QByteArray rest = stream.mid(parsed);
            const QByteArray line = QByteArray::fromStdString(FloodStream::line(number));
            if (rest.startsWith(line)) {
                parsed += line.size();
                // Numbers go from 999999 back to 0.
                number = (number + 1) % 1'000'000;
                ++floodLines;
            } else if (!answers.isEmpty() && rest.startsWith(answers.first())) {
                // Reached only when the answer stands there unbroken, so a flood line inside it
                // would not be accepted.
                parsed += answers.takeFirst().size();
            } else {
                // What is left must be the beginning of the next flood line or of the awaited
                // answer, as a read can end anywhere. An empty rest passes as well.
                return line.startsWith(rest.left(line.size())) || (!answers.isEmpty() && answers.first().startsWith(rest));
            }
        }
    };
    const auto readUntil = [&](const std::function<bool()> &done) {
        while (!done()) {
            const QByteArray more = peer.read(1);
            if (more.isEmpty())
                return false;
            stream += more;
            if (!parse()) {
                // Percent encoding makes control characters visible in the message, and 60 bytes
                // are enough to see what went wrong.
                qWarning("not a flood line or an answer: %s", stream.mid(parsed, 60).toPercentEncoding().constData());
                return false;
            }
        }
        return true;
    };
    for (const QByteArray &request : requests) {
        const int before = floodLines;
        // Three more lines make sure that the flood is running before the request goes out, and
        // that it went on after the previous answer.
        QVERIFY(readUntil([&] { return floodLines >= before + 3; }));
        // Queued before the request is written, so the parser knows the answer by the time it
        // comes. The request with two lines has its replies in one entry, so no flood line may
        // come between them.
        answers << answerOf(model, request);
        QVERIFY(peer.write(request));
        QVERIFY(readUntil([&] { return answers.isEmpty(); }));
    }

    QVERIFY(drive.Command("fault none"));
    // Reads what was still on its way when the flood was switched off, until the line has been
    // quiet for 300 ms.
    while (!peer.staysQuiet(300)) {
        stream += peer.read(1);
        QVERIFY(parse());
    }
    // The parser also accepts an unfinished line at the end, so only this comparison shows that
    // the last one was whole.
    QCOMPARE(parsed, stream.size());
}

void tst_VirtualDrive::baudPacesTheLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("sent");
    // What is measured: the bytes the drive took, or the bytes of its answer.
    QTest::addColumn<bool>("taken");

    QTest::newRow("taking 4800 bytes") << QStringList{} << QByteArray("PN99=1\r\n").repeated(600) << true;
    QTest::newRow("sending the parameter block") << QStringList{} << QByteArray("ULC\r\n") << false;
    // Requests with no silence between them: one frame, too long to be answered.
    QTest::newRow("Modbus, taking 960 bytes")
        << QStringList{"--modbus"} << QByteArray::fromHex("01069dd00001665f").repeated(120) << true;
}

// At 9600 baud the drive is never ahead of the line, either way: by any time, it has taken
// and sent no more bytes than such a line carries by then, the rest waiting in the
// terminal, and in the end all of them.
void tst_VirtualDrive::baudPacesTheLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, sent);
    QFETCH(bool, taken);

    VirtualDrive drive(QStringList{"--baud", "9600"} + arguments);
    Peer peer(drive.SlavePath());
    QVERIFY(peer.isOpen());
    DriveLogic model;
    const QByteArray expected = arguments.contains("--modbus") ? QByteArray() : answerOf(model, sent);
    const qsizetype total = taken ? sent.size() : sent.size() + expected.size();

    QList<std::pair<qint64, qsizetype>> samples;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(peer.write(sent));
    QByteArray answer;
    qsizetype count = 0;
    while (count < total && clock.elapsed() < 60'000) {
        if (taken) {
            QTest::qWait(20);
            count = drive.ReadRecord("received.bin").size();
        } else {
            answer += peer.read(1);
            count = sent.size() + answer.size();
        }
        samples << std::pair { clock.nsecsElapsed(), count };
    }
    QCOMPARE(count, total);
    QVERIFY(neverAheadOfTheLine(samples, 1'041'667));
    QCOMPARE(answer, expected);
    QCOMPARE(drive.ReadRecord("received.bin"), sent);
}

void tst_VirtualDrive::commandAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");

    QTest::newRow("fault") << QStringList {} << "fault garbled" << "ok";
    QTest::newRow("blanks and a CR") << QStringList {} << " fault\tpieces=3 \r" << "ok";
    const QString commands = "; the commands are fault NAME[=ARG], unplug, plug, values BYTES_PER_S|off";
    QTest::newRow("unknown command") << QStringList {} << "frobnicate" << "error: unknown command 'frobnicate'" + commands;
    QTest::newRow("empty line") << QStringList {} << "" << "error: empty command" + commands;
    QTest::newRow("bad argument") << QStringList {} << "fault pieces=0"
                                  << "error: pieces[=MS]: MS must be a whole number of milliseconds, at least 1";
    QTest::newRow("unknown mode") << QStringList {} << "fault fast"
                                  << "error: unknown fault mode 'fast'; the modes are pieces[=MS], late=MS, garbled, "
                                     "hangup-after-lines=N, hold-after-lines=N, flood[=BYTES_PER_S], none";
    QTest::newRow("too long") << QStringList {} << QString(5000, 'x') << "error: command longer than 1024 bytes";
    QTest::newRow("plug while plugged in") << QStringList {} << "plug" << "error: already plugged in";
    const QStringList modbus { "--modbus", "--slave-id", "3" };
    QTest::newRow("Modbus: a fault of the command language")
        << modbus << "fault garbled"
        << "error: unknown Modbus fault mode 'garbled'; the modes are silent-id=ID, late-id=ID:MS, none";
    QTest::newRow("Modbus: a fault for no slave") << modbus << "fault silent-id=4" << "error: no slave with id 4";
    QTest::newRow("Modbus: a fault") << modbus << "fault late-id=3:50" << "ok";
    QTest::newRow("Modbus: show") << modbus << "show 3 holding 100 2" << "ok 1000 200";
    QTest::newRow("Modbus: show past the table")
        << modbus << "show 3 input 15 2" << "error: the count must be a whole number from 1 to 1";
    QTest::newRow("Modbus: set a reading")
        << modbus << "set 3 input 0 5" << "error: the motor's readings are not set: set takes coils or holding";
    QTest::newRow("Modbus: show another slave") << modbus << "show 1 coils 0 1" << "error: no slave with id 1";
}

// Each line on standard input is answered with one line; a refused one changes nothing.
void tst_VirtualDrive::commandAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, command);
    QFETCH(QString, answer);

    VirtualDrive drive(arguments);
    QString answered;
    QCOMPARE(drive.Command(command, &answered), answer == "ok" || answer.startsWith("ok "));
    QCOMPARE(answered, answer);
    if (arguments.isEmpty()) {
        QVERIFY(drive.Command("fault none"));
        Peer peer(drive.LinkPath());
        QVERIFY(peer.write("?VER\r\n"));
        QCOMPARE(peer.read(version.size()), version);
    }
}

// Lines that come together are answered one by one, in order; the last one needs no line
// end, and the drive runs on without its standard input.
void tst_VirtualDrive::commandsInOneWriteThenEndOfInput()
{
    const QString link = m_dir->filePath("tty");
    const QString path = start({ "--link", link });
    QVERIFY(!path.isEmpty());
    m_drive->write("fault garbled\nfrobnicate\n\nunplug\nplug\nfault none");
    m_drive->closeWriteChannel();
    QByteArrayList answers;
    while (answers.size() < 6 && (m_drive->canReadLine() || m_drive->waitForReadyRead(patienceMs)))
        answers << m_drive->readLine().trimmed();
    QCOMPARE(answers.size(), 6);
    const QByteArray commands = "; the commands are fault NAME[=ARG], unplug, plug, values BYTES_PER_S|off";
    const QByteArrayList first {
        "ok",
        "error: unknown command 'frobnicate'" + commands,
        "error: empty command" + commands,
        "ok",
    };
    QCOMPARE(answers.mid(0, 4), first);
    QVERIFY(answers[4].startsWith("ok /dev/pts/"));
    QCOMPARE(answers[5], QByteArray("ok"));

    Peer peer(link);
    QVERIFY(peer.write("MD=5\r\n"));
    QCOMPARE(peer.read(4), QByteArray("Ok\r\n"));
    QCOMPARE(m_drive->state(), QProcess::Running);
    m_drive->terminate();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 0);
    QCOMPARE(m_drive->readAllStandardError(), QByteArray());
}

void tst_VirtualDrive::runsOnWithoutStandardInput_data()
{
    QTest::addColumn<int>("input");

    enum { NullDevice, Closed };
    QTest::newRow("empty standard input") << int(NullDevice);
    QTest::newRow("no standard input at all") << int(Closed);
}

void tst_VirtualDrive::runsOnWithoutStandardInput()
{
    QFETCH(int, input);

    // 0 is the NullDevice row, where the drive reads the end of its input at once. In the other,
    // the modifier runs in the child process before the drive is loaded and closes descriptor 0,
    // so the drive starts with no standard input and that number may go to the next file it opens.
    if (input == 0)
        m_drive->setStandardInputFile(QProcess::nullDevice());
    else
        m_drive->setChildProcessModifier([] { ::close(STDIN_FILENO); });
    const QString path = start({});
    QVERIFY(path.startsWith("/dev/pts/"));
    Peer peer(path);
    QVERIFY(peer.write("?VER\r\n"));
    QCOMPARE(peer.read(version.size()), version);
    // A second exchange shows that the drive goes on serving its line and did not stop after the
    // first answer.
    QVERIFY(peer.write("MD=5\r\n"));
    QCOMPARE(peer.read(4), QByteArray("Ok\r\n"));
    m_drive->terminate();
    QVERIFY(m_drive->waitForFinished(patienceMs));
    QCOMPARE(m_drive->exitCode(), 0);
    QCOMPARE(m_drive->readAllStandardError(), QByteArray());
}

// Supplies a main with a QCoreApplication, enough for QProcess and the timed waits, so no display
// is needed. The moc output is included below because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(tst_VirtualDrive)

#include "tst_virtual_drive.moc"
