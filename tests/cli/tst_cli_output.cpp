// What korvant-cli writes reaches its reader whole, or the run says that it
// did not; a reader that leaves, a full disk and a signal leave the drive's
// dialogue whole and the port free.

#include "SmallDisk.h"
#include "TestFiles.h"
#include "VirtualDrive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kOutputFailed = 5;

struct Run {
    int exitCode = -1;
    bool signalled = false; // ended by a signal
    QString out;            // what the reader took
    QString err;
    qint64 ms = 0;
};

// Where the tool's standard output goes.
enum class Out {
    Captured,    // read by the test
    Full,        // /dev/full
    Closed,      // >&-
    ReaderGone,  // a pipe whose reader left before the start
    HeadOne,     // | head -1: a pipe whose reader leaves after a line
    BothHeadOne, // 2>&1 | head -1
    ErrorClosed, // 2>&-, standard output read
};

// Reads `fd` until a line has come, or with `whole` to its end (or until
// 30 s have passed); that line, or all.
QByteArray ReadFrom(int fd, bool whole = false)
{
    QByteArray taken;
    QElapsedTimer waited;
    waited.start();
    while ((whole || !taken.contains('\n')) && waited.elapsed() < 30'000) {
        pollfd readable{fd, POLLIN, 0};
        char buffer[4096];
        if (::poll(&readable, 1, 100) <= 0)
            continue;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        taken.append(buffer, count);
    }
    return whole ? taken : taken.left(taken.indexOf('\n') + 1);
}

// korvant-cli with its standard output sent to `out`, or where `prepare`
// sends it; `meanwhile` runs once it has started. A run ends within 60 s or
// is killed.
Run Cli(const QStringList& arguments, const QString& ports, Out out,
        const std::function<void(QProcess&)>& meanwhile = {}, const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    int pipe[2] = {-1, -1};
    if (out == Out::ReaderGone || out == Out::HeadOne || out == Out::BothHeadOne) {
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return {};
        if (out == Out::ReaderGone) {
            ::close(pipe[0]);
            pipe[0] = -1;
        }
    }
    if (out == Out::Full)
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (prepare)
        prepare(process);
    else
        process.setChildProcessModifier([out, writeEnd = pipe[1]] {
            // As a shell leaves it: a write to a pipe nobody reads raises SIGPIPE.
            std::signal(SIGPIPE, SIG_DFL);
            if (out == Out::Closed)
                ::close(STDOUT_FILENO);
            if (out == Out::ErrorClosed)
                ::close(STDERR_FILENO);
            if (writeEnd >= 0)
                ::dup2(writeEnd, STDOUT_FILENO);
            if (out == Out::BothHeadOne)
                ::dup2(writeEnd, STDERR_FILENO);
        });
    QElapsedTimer took;
    took.start();
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    if (pipe[1] >= 0)
        ::close(pipe[1]);
    if (!process.waitForStarted())
        return {};
    Run run;
    if (pipe[0] >= 0) {
        run.out = QString::fromUtf8(ReadFrom(pipe[0]));
        ::close(pipe[0]);
    }
    if (meanwhile)
        meanwhile(process);
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
    }
    run.ms = took.elapsed();
    run.signalled = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.signalled ? -1 : process.exitCode();
    run.out += QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray ProgramOf(int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += "P MA " + QByteArray::number(line) + "\r\n";
    return program;
}

// Whether the device is in exclusive mode (as root an open passes it, and
// the mode is read; otherwise the open fails).
bool Exclusive(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    int exclusive = 0;
    const bool read = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return read && exclusive != 0;
}

// Whether a signal sent to the process waits to be taken.
bool SignalWaits(const QProcess& process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression pending(QStringLiteral("^(ShdPnd|SigPnd):\\s*0*([1-9a-f][0-9a-f]*)$"),
                                            QRegularExpression::MultilineOption);
    return pending.match(QString::fromLatin1(status.readAll())).hasMatch();
}

// Whether a thread of the process waits in the kernel at `where` ("pipe_write",
// "do_sys_poll").
bool WaitsIn(const QProcess& process, const QByteArray& where)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process.processId()));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains(where))
            return true;
    }
    return false;
}

}  // namespace

class TestCliOutput : public QObject {
    Q_OBJECT

private slots:
    // Standard output that cannot be written ends the run with a status of
    // its own and the reason on standard error; a log or a poll stops at
    // once, and a transfer still runs to its end.
    void aFailedOutputIsSaid_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("out");
        QTest::addColumn<QString>("reason");
        const QStringList port{"--port", "COM1"};
        const QStringList modbus{"--modbus", "--slave-id", "1"};
        const QStringList values{"--values=20000"};
        const int full = int(Out::Full);
        const QString noSpace = QStringLiteral("No space left on device");
        QTest::newRow("ports") << QStringList{} << QStringList{"ports", "--json"} << full << noSpace;
        QTest::newRow("help") << QStringList{} << QStringList{"--help"} << full << noSpace;
        QTest::newRow("a record") << QStringList{} << port + QStringList{"--json", "version"} << full << noSpace;
        QTest::newRow("a closed output") << QStringList{} << port + QStringList{"version"} << int(Out::Closed)
                                         << "Bad file descriptor";
        const QStringList read{"modbus", "read", "--function", "3", "--address", "100", "--count", "2"};
        QTest::newRow("modbus read") << modbus << port + read << full << noSpace;
        QTest::newRow("log") << values << port + QStringList{"--baud", "115200", "log", "--seconds", "1"} << full
                             << noSpace;
        QTest::newRow("log | head -1") << values << port + QStringList{"--baud", "115200", "log", "--seconds", "50"}
                                       << int(Out::HeadOne) << "Broken pipe";
        QTest::newRow("modbus poll | head -1")
            << modbus << port + QStringList{"modbus", "poll", "--row", "1:3:100:2", "--period", "10", "--seconds", "50"}
            << int(Out::HeadOne) << "Broken pipe";
        QTest::newRow("program load, the reader gone")
            << QStringList{} << port + QStringList{"program", "load", "{program}"} << int(Out::ReaderGone)
            << "Broken pipe";
    }
    void aFailedOutputIsSaid()
    {
        QFETCH(QStringList, drive);
        QFETCH(QStringList, arguments);
        QFETCH(int, out);
        QFETCH(QString, reason);
        VirtualDrive virtualDrive(drive);
        QTemporaryDir folder;
        const QByteArray program = ProgramOf(50);
        arguments.replaceInStrings(QStringLiteral("{program}"),
                                   WriteTestFile(folder, QStringLiteral("p.txt"), program));
        const Run run = Cli(arguments, QStringLiteral("COM1=") + virtualDrive.LinkPath(), Out(out));
        QVERIFY2(run.exitCode == kOutputFailed, qPrintable(QString::number(run.exitCode) + u' ' + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("korvant-cli: 無法寫入標準輸出：") + reason), qPrintable(run.err));
        // A poll or a log does not go on for its seconds once its rows cannot go.
        QVERIFY2(run.ms < 30'000, qPrintable(QString::number(run.ms)));
        QVERIFY(!Exclusive(virtualDrive.SlavePath()));
        const QByteArray received = virtualDrive.ReadRecord(QStringLiteral("received.bin"));
        if (out == int(Out::Closed)) // nothing of the table went down the line instead
            QCOMPARE(received, QByteArray("?VER\r\n"));
        if (arguments.contains(QStringLiteral("program"))) {
            QCOMPARE(virtualDrive.ReadRecord(QStringLiteral("program.bin")), program);
            QVERIFY(received.endsWith(program + "SAVE P\r\n"));
        }
    }

    // The progress's stream closing (2>&1 | head -1, 2>&-) stops the
    // progress alone: the drive gets the whole program and its save, the
    // outcome stands, and no progress goes down the line.
    void progressThatCannotBeWrittenStopsAlone_data()
    {
        QTest::addColumn<int>("out");
        QTest::newRow("2>&1 | head -1") << int(Out::BothHeadOne);
        QTest::newRow("2>&-") << int(Out::ErrorClosed);
    }
    void progressThatCannotBeWrittenStopsAlone()
    {
        QFETCH(int, out);
        VirtualDrive drive;
        QTemporaryDir folder;
        const QByteArray program = ProgramOf(100);
        const QString file = WriteTestFile(folder, QStringLiteral("p.txt"), program);
        const Run run =
            Cli({"--port", "COM1", "program", "load", file}, QStringLiteral("COM1=") + drive.LinkPath(), Out(out));
        QVERIFY2(run.exitCode == 0, qPrintable(QString::number(run.exitCode) + u' ' + run.out + run.err));
        QCOMPARE(drive.ReadRecord(QStringLiteral("program.bin")), program);
        QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")),
                 "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + program + "SAVE P\r\n");
        if (out == int(Out::BothHeadOne))
            QCOMPARE(run.out, QStringLiteral("COM1: 開啟通訊埠\n"));
        QVERIFY(!Exclusive(drive.SlavePath()));
    }

    // On a full disk the records and the rows that reached the file are
    // whole, the one cut short is cut off again, and the run says so.
    void wholeRecordsOnAFullDisk_data()
    {
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<int>("drives");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("before"); // bytes the file held before the run
        QTest::newRow("a station's records, appended")
            << QStringList{} << 3 << QStringList{"--json", "version"} << 3000;
        QTest::newRow("a log's rows") << QStringList{"--values=50000"} << 1
                                      << QStringList{"--baud", "115200", "log", "--seconds", "50"} << 0;
    }
    void wholeRecordsOnAFullDisk()
    {
        QFETCH(QStringList, drive);
        QFETCH(int, drives);
        QFETCH(QStringList, arguments);
        QFETCH(int, before);
        std::vector<std::unique_ptr<VirtualDrive>> virtualDrives;
        QStringList ports;
        QStringList given;
        for (int i = 1; i <= drives; ++i) {
            virtualDrives.push_back(std::make_unique<VirtualDrive>(drive));
            ports << QStringLiteral("COM%1=%2").arg(i).arg(virtualDrives.back()->LinkPath());
            given << QStringLiteral("--port") << QStringLiteral("COM%1").arg(i);
        }
        SmallDisk disk(4096);
        const QString path = disk.FilePath(QStringLiteral("run.out"));
        const QByteArray earlier =
            before > 0 ? "{\"earlier\":\"" + QByteArray(before - 15, 'x') + "\"}\n" : QByteArray();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        file.close();
        const Run run = Cli(given + arguments, ports.join(u';'), Out::Captured, {}, [&](QProcess& process) {
            process.setStandardOutputFile(path, QIODevice::Append);
        });
        QVERIFY2(run.exitCode == kOutputFailed, qPrintable(QString::number(run.exitCode) + u' ' + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("korvant-cli: 無法寫入標準輸出：")), qPrintable(run.err));
        QVERIFY2(run.ms < 30'000, qPrintable(QString::number(run.ms)));
        const QByteArray written = ReadTestFile(path);
        // Some got in before the disk was full, and what did is whole.
        QVERIFY(written.startsWith(earlier));
        QVERIFY2(written.count('\n') > earlier.count('\n'), written.constData());
        QVERIFY2(written.endsWith('\n'), written.right(200).constData());
        qsizetype fields = -1;
        for (const QByteArray& line : written.split('\n').mid(0, written.count('\n'))) {
            if (line.startsWith('{')) {
                QVERIFY2(QJsonDocument::fromJson(line).isObject(), line.constData());
            } else if (line.startsWith("time,")) {
                fields = line.count(',');
            } else {
                QVERIFY2(line.count(',') == fields, line.constData());
            }
        }
        for (const auto& virtualDrive : virtualDrives)
            QVERIFY(!Exclusive(virtualDrive->SlavePath()));
    }

    // A stop signal stops the dialogue, and a hang-up is one; a second ends
    // the tool at once, as the signal does. Here a log's reader has stopped
    // reading, so that the first cannot end the run: the second must, and
    // no way out leaves the port in exclusive mode, where every later run
    // would find it held.
    void aSecondSignalEndsAtOnceAndFreesThePort_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("SIGINT twice") << QList<int>{SIGINT, SIGINT};
        QTest::newRow("SIGTERM twice") << QList<int>{SIGTERM, SIGTERM};
        QTest::newRow("SIGHUP, then SIGINT") << QList<int>{SIGHUP, SIGINT};
    }
    void aSecondSignalEndsAtOnceAndFreesThePort()
    {
        QFETCH(QList<int>, sent);
        VirtualDrive drive({"--values=50000"});
        int pipe[2];
        QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
        const auto stalled = [&pipe](QProcess& process) {
            process.setChildProcessModifier([writeEnd = pipe[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
        };
        const Run run = Cli(
            {"--port", "COM1", "--baud", "115200", "log"}, QStringLiteral("COM1=") + drive.LinkPath(), Out::Captured,
            [&](QProcess& process) {
                // The pipe full, the log waits in a write for the reader.
                QTRY_VERIFY(WaitsIn(process, "pipe_write"));
                for (const int signal : sent) {
                    // Each taken before the next: two at once would be one.
                    QTRY_VERIFY(!SignalWaits(process));
                    const pid_t pid = pid_t(process.processId());
                    QVERIFY2(pid > 0, "ended before the signal");
                    ::kill(pid, signal);
                }
            },
            stalled);
        ::close(pipe[0]);
        ::close(pipe[1]);
        QVERIFY2(run.signalled, qPrintable(QString::number(run.exitCode) + u' ' + run.err));
        QVERIFY(!Exclusive(drive.SlavePath()));
    }

    // A standard output left non-blocking by whoever started the tool, and
    // full, a reader slow to take it: the rows wait for room, and every one
    // arrives whole.
    void aSlowReaderLosesNothing()
    {
        VirtualDrive drive({"--modbus", "--slave-id", "1"});
        int pipe[2];
        QVERIFY(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) == 0);
        const QByteArray page(4096, 'f');
        qsizetype filled = 0;
        while (::write(pipe[1], page.constData(), std::size_t(page.size())) == page.size())
            filled += page.size();
        QByteArray taken;
        const Run run = Cli(
            {"--port", "COM1", "modbus", "poll", "--row", "1:3:100:100", "--period", "0", "--count", "50"},
            QStringLiteral("COM1=") + drive.LinkPath(), Out::Captured,
            [&](QProcess& process) {
                ::close(pipe[1]);
                // The heading waits for room in the pipe.
                QTRY_VERIFY(WaitsIn(process, "do_sys_poll"));
                ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) & ~O_NONBLOCK);
                taken = ReadFrom(pipe[0], true);
            },
            [&pipe](QProcess& process) {
                process.setChildProcessModifier([writeEnd = pipe[1]] { ::dup2(writeEnd, STDOUT_FILENO); });
            });
        ::close(pipe[0]);
        QVERIFY2(run.exitCode == 0, qPrintable(QString::number(run.exitCode) + u' ' + run.err));
        QCOMPARE(taken.left(filled), QByteArray(filled, 'f'));
        const QList<QByteArray> rows = taken.mid(filled).split('\n');
        QCOMPARE(rows.size(), 52); // the heading, 50 rows, nothing after the last line end
        for (const QByteArray& row : rows.mid(1, 50))
            QCOMPARE(row.count(','), rows.first().count(','));
    }

    // SIGPIPE ends nothing: the transfer goes on to its end. A hang-up stops
    // the dialogue at its next line, as Ctrl-C does.
    void aHangUpStopsAndSigpipeDoesNot_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("SIGHUP") << int(SIGHUP) << 130;
        QTest::newRow("SIGPIPE") << int(SIGPIPE) << 0;
    }
    void aHangUpStopsAndSigpipeDoesNot()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        VirtualDrive drive;
        QTemporaryDir folder;
        const QByteArray program = ProgramOf(200);
        const QString file = WriteTestFile(folder, QStringLiteral("p.txt"), program);
        const Run run = Cli({"--port", "COM1", "program", "load", file}, QStringLiteral("COM1=") + drive.LinkPath(),
                            Out::Captured, [&](QProcess& process) {
                                QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).contains("P MA 9\r\n"));
                                ::kill(pid_t(process.processId()), signal);
                            });
        QVERIFY2(run.exitCode == exitCode, qPrintable(QString::number(run.exitCode) + u' ' + run.out + run.err));
        QVERIFY(!Exclusive(drive.SlavePath()));
        const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
        QCOMPARE(received.contains("SAVE P"), exitCode == 0);
        if (exitCode == 0)
            QCOMPARE(drive.ReadRecord(QStringLiteral("program.bin")), program);
        else
            QVERIFY(received.endsWith("\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
