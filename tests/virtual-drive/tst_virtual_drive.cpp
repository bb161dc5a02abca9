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
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void tst_VirtualDrive::stopSignals()
{
    QFETCH(int, signal);

    const QString link = m_dir->filePath("drive");
    const QString path = start({ "--link", link });
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);
    {
        Peer peer(link);
        QVERIFY(peer.isOpen());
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

QTEST_GUILESS_MAIN(tst_VirtualDrive)

#include "tst_virtual_drive.moc"
