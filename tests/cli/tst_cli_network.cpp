// korvant-cli on drives behind the network, run as a script runs it.
#include "CountingLines.h"
#include "ProcessMemory.h"
#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "Ser2net.h"
#include "TestFiles.h"
#include "VirtualDrive.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The most memory a process has held so far, in KiB (VmHWM); 0 when it cannot be read.
qint64 PeakKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// korvant-cli as a script runs it; `meanwhile` runs once it has started.
// With `peakKiB`, the process's memory is watched while it runs, and the
// last look before it ended is given.
Run Cli(const QStringList& arguments, const QString& ports = {}, const std::function<void(QProcess&)>& meanwhile = {},
        qint64* peakKiB = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    if (meanwhile && process.waitForStarted())
        meanwhile(process);
    QElapsedTimer clock;
    clock.start();
    while (peakKiB && !process.waitForFinished(20) && clock.elapsed() < 120'000)
        *peakKiB = std::max(*peakKiB, PeakKiB(process.processId()));
    process.waitForFinished(120'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray ProgramOf(int drive, int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += "MA " + QByteArray::number(drive * 1000 + line) + "\r\n";
    return program;
}

struct WatchedRun {
    int exitCode = -1;
    qint64 elapsedMs = 0;
    qint64 peakKb = 0;
    QString err;
};

// The most memory korvant-cli may take under a flood, in kB. A sanitizer's
// own (AddressSanitizer's quarantine of freed blocks, ThreadSanitizer's
// shadow) comes on top of the program's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kMostFloodKb = 768 * 1024;
#else
constexpr qint64 kMostFloodKb = 64 * 1024;
#endif

// korvant-cli with its standard output to `outFile`, its memory looked at
// while it runs; one that outgrows `mostKb` by far is ended, so that a fault
// costs the machine no more.
WatchedRun RunWatched(const QStringList& arguments, const QString& outFile, qint64 mostKb)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(outFile);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    WatchedRun run;
    while (!process.waitForFinished(10) && process.state() == QProcess::Running) {
        run.peakKb = std::max(run.peakKb, PeakResidentKb(process.processId()));
        if (run.peakKb > 4 * mostKb || clock.elapsed() > 60'000)
            process.kill();
    }
    run.elapsedMs = clock.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// "2026-05-04 10:20:30.045"
bool IsTime(QByteArrayView text)
{
    static constexpr char kForm[] = "0000-00-00 00:00:00.000";
    if (text.size() != qsizetype(sizeof kForm - 1))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (kForm[i] == '0' ? !std::isdigit(uchar(text[i])) : text[i] != kForm[i])
            return false;
    }
    return true;
}

// What is wrong with a log of a counting stream, or nothing: every line a
// heading ("time" and names) or a row of a time and as many numbers as the
// heading before it names, whole, with the series "v" counting up by one.
// The first line may have come cut by the open, as another series.
QString WrongInFloodLog(const QString& path, qint64* rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no file");
    qsizetype fieldCount = 0;
    qsizetype v = -1;
    double last = -1;
    *rows = 0;
    char buffer[4096];
    for (qint64 number = 1; !file.atEnd(); ++number) {
        const qint64 length = file.readLine(buffer, sizeof buffer);
        QByteArrayView line(buffer, qsizetype(std::max<qint64>(0, length)));
        const auto text = [line] { return QString::fromUtf8(line); };
        if (!line.endsWith('\n'))
            return QStringLiteral("line %1 has no end: %2").arg(number).arg(text());
        line.chop(1);
        std::vector<QByteArrayView> fields;
        for (qsizetype from = 0, comma;; from = comma + 1) {
            comma = line.indexOf(',', from);
            fields.push_back(line.sliced(from, (comma < 0 ? line.size() : comma) - from));
            if (comma < 0)
                break;
        }
        if (fields[0] == "time") {
            fieldCount = qsizetype(fields.size());
            v = std::find(fields.begin(), fields.end(), "v") - fields.begin();
            continue;
        }
        if (qsizetype(fields.size()) != fieldCount || !IsTime(fields[0]))
            return QStringLiteral("line %1 is not a row: %2").arg(number).arg(text());
        const bool first = ++*rows == 1;
        bool isNumber = false;
        const double value = v < fieldCount ? fields[std::size_t(v)].toDouble(&isNumber) : 0;  // 100000 is 1e+05
        if (first && !isNumber)
            continue;
        if (!isNumber || (last >= 0 && value != last + 1))
            return QStringLiteral("line %1 does not count on from %2: %3").arg(number).arg(last).arg(text());
        last = value;
    }
    return {};
}

QByteArray ParametersOf(int drive)
{
    return QStringLiteral("{\r\nPN10=%1\r\nPN11=%2\r\n}\r\n").arg(1000 + drive).arg(200 + drive).toLatin1();
}

}  // namespace

class TestCliNetwork : public QObject {
    Q_OBJECT

private slots:
    // Four drives behind one ser2net, set up at once: each gets exactly its
    // own files.
    void fourDrivesBehindOneServer()
    {
        std::vector<std::unique_ptr<VirtualDrive>> drives;
        QStringList devices;
        for (int i = 1; i <= 4; ++i) {
            drives.push_back(std::make_unique<VirtualDrive>());
            devices << drives.back()->SlavePath();
        }
        Ser2net server(devices);
        QVERIFY(server.Running());
        QTemporaryDir folder;
        QStringList arguments;
        for (int i = 1; i <= 4; ++i) {
            arguments << QStringLiteral("--port") << QStringLiteral("COM%1=%2").arg(i).arg(server.Rfc2217Address(i - 1));
            WriteTestFile(folder, QStringLiteral("params-COM%1.txt").arg(i), ParametersOf(i));
            WriteTestFile(folder, QStringLiteral("program-COM%1.txt").arg(i), ProgramOf(i, 20));
        }
        Run run = Cli(arguments + QStringList{"params", "load", folder.filePath(QStringLiteral("params-{port}.txt")), "--verify"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        // ser2net on a pseudo-terminal leaves the modem lines unanswered: said on the side.
        QVERIFY2(run.err.contains(QStringLiteral("COM4：伺服器沒有確認：DTR、RTS")), qPrintable(run.err));
        run = Cli(arguments + QStringList{"program", "load", folder.filePath(QStringLiteral("program-{port}.txt"))});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(drives[i - 1]->ReadRecord(QStringLiteral("parameters.bin")), ParametersOf(i));
            QCOMPARE(drives[i - 1]->ReadRecord(QStringLiteral("program.bin")), ProgramOf(i, 20));
            QVERIFY(run.out.contains(QStringLiteral("COM%1  %2").arg(i).arg(server.Rfc2217Address(i - 1))));
        }
    }

    // An RFC 2217 server that takes 300 bytes of the parameter block and
    // closes: the record counts what the server took, and the ending says
    // how far the block went.
    void aBlockCutShortByTheServer()
    {
        constexpr qsizetype kTaken = 300;
        std::mutex lock;
        QByteArray taken;  // under lock
        ScriptedServer server([&](ScriptedServer& script, int connection) {
            ScriptedServer::Write(connection, Rfc2217Agreement(script.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(script.Read(connection, 2000)));
            QByteArray asked;
            while (!asked.contains("DLC\r\n") && !script.Stopping())
                asked += script.Read(connection, 100);
            ScriptedServer::Write(connection, "Please download the data now\r\n");
            QByteArray block = asked.mid(asked.indexOf("DLC\r\n") + 5);
            char buffer[kTaken];
            while (block.size() < kTaken) {
                const ssize_t count = ::recv(connection, buffer, std::size_t(kTaken - block.size()), 0);
                if (count <= 0)
                    break;
                block.append(buffer, count);
            }
            const std::lock_guard guard(lock);
            taken = block;
        });
        // Lines of ten bytes after the first two, so that the 300th byte
        // ends the 31st line.
        QByteArray block = "{\r\nPN1=1\r\n";
        for (int number = 2; number <= 51; ++number)
            block += QStringLiteral("PN%1=%2\r\n").arg(number).arg(number < 10 ? 1000 : 100).toLatin1();
        block += "}\r\n";
        QTemporaryDir folder;
        const QString file = WriteTestFile(folder, QStringLiteral("p.txt"), block);
        const Run run = Cli({"--json", "--port", "COM1", "params", "load", file}, QStringLiteral("COM1=") + server.Address());
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
        {
            const std::lock_guard guard(lock);
            QCOMPARE(taken, block.left(kTaken));
        }
        QCOMPARE(record.value(QStringLiteral("lines_sent")).toInt(), 31);
        QCOMPARE(record.value(QStringLiteral("bytes_sent")).toInteger(), kTaken);
        QCOMPARE(record.value(QStringLiteral("lines_total")).toInt(), 53);
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("COM1 已斷線：參數區塊只送出 31/53 行，沒有存檔；伺服器關閉了連線"));
    }

    void addressGivenAsItIs()
    {
        VirtualDrive drive;
        Ser2net server({drive.SlavePath()});
        const Run run = Cli({"--port", server.RawAddress(0), "--json", "version"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject report = QJsonDocument::fromJson(run.out.split(u'\n', Qt::SkipEmptyParts).last().toUtf8()).object();
        QCOMPARE(report.value(QStringLiteral("port")).toString(), server.RawAddress(0).mid(6));
        QCOMPARE(report.value(QStringLiteral("device")).toString(), server.RawAddress(0));
        QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")), QByteArray("?VER\r\n"));
    }

    // The drive's commands and the Modbus master's alike.
    void failuresEndTheOpenWithTheirReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("command");
        const QStringList version{"version"};
        QTest::newRow("refused") << "refused" << "拒絕連線" << version;
        QTest::newRow("drops every packet") << "silent" << "在 1 秒內沒有回應" << version;
        QTest::newRow("never answers the negotiation") << "mute" << "在 1 秒內沒有回應 RFC 2217 的選項協商" << version;
        QTest::newRow("does not resolve") << "no host" << "找不到主機" << version;
        const QString broken = QStringLiteral("違反了 telnet／RFC 2217 協定（IAC 之後的位元組 7 不是命令）");
        QTest::newRow("breaks the protocol") << "breaks" << broken << version;
        const QStringList read{"modbus", "read", "--function", "3", "--address", "0", "--count", "1"};
        QTest::newRow("modbus read, breaks the protocol") << "breaks" << broken << read;
        QTest::newRow("modbus rate, breaks the protocol")
            << "breaks" << broken << QStringList{"modbus-rate", "--seconds", "1"};
        QTest::newRow("modbus read, refused") << "refused" << "拒絕連線" << read;
        QTest::newRow("modbus read, never answers the negotiation") << "mute" << "在 1 秒內沒有回應 RFC 2217 的選項協商" << read;
        QTest::newRow("modbus scan, does not resolve") << "no host" << "找不到主機" << QStringList{"modbus", "scan"};
    }
    void failuresEndTheOpenWithTheirReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(QStringList, command);
        SilentHost silent;
        ScriptedServer mute([](ScriptedServer& server, int connection) { server.Drain(connection); });
        ScriptedServer breaking([](ScriptedServer& server, int connection) {
            server.Read(connection, 2000);
            ScriptedServer::Write(connection, QByteArray::fromHex("ff07"));
        });
        const QString address =
            kind == QLatin1String("refused")  ? QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreeTcpPort())
            : kind == QLatin1String("silent") ? silent.Address()
            : kind == QLatin1String("mute")   ? mute.Address()
            : kind == QLatin1String("breaks") ? breaking.Address()
                                              : QStringLiteral("rfc2217://%1.invalid:1").arg(QString(64, u'a'));
        QElapsedTimer clock;
        clock.start();
        const Run run = Cli(QStringList{"--port", "COM1", "--connect-timeout", "1"} + command, QStringLiteral("COM1=") + address);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.out.contains(reason), qPrintable(run.out));
    }

    // A server that breaks the protocol once the port is open: the record
    // names the break.
    void protocolBrokenAfterTheOpenIsNamed_data()
    {
        QTest::addColumn<QByteArray>("answer");  // the server's answer to ?VER, after which it closes
        QTest::addColumn<QString>("why");

        QTest::newRow("byte after IAC") << QByteArray::fromHex("56ff07") << "IAC 之後的位元組 7 不是命令";
        QTest::newRow("endless subnegotiation")
            << QByteArray::fromHex("fffa2c") + QByteArray(600, 'x') << "子協商過了 512 個位元組還沒結束";
        QTest::newRow("IAC inside a subnegotiation") << QByteArray::fromHex("fffa2c6500ff41") << "子協商中有 IAC 65";
        QTest::newRow("closed inside a subnegotiation")
            << QByteArray::fromHex("fffa2c6500") << "子協商還沒結束就關閉了連線";
        QTest::newRow("settings answer of the wrong size")
            << QByteArray::fromHex("fffa2c660102fff0") << "COM-PORT-OPTION 的回答 102 的值長度不對";
    }
    void protocolBrokenAfterTheOpenIsNamed()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, why);
        ScriptedServer server([&](ScriptedServer& server, int connection) {
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            server.Read(connection, 2000);
            ScriptedServer::Write(connection, answer);
            server.Read(connection, 1000);
        });
        const Run run = Cli({"--port", "COM1", "--json", "version"}, QStringLiteral("COM1=") + server.Address());
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record =
            QJsonDocument::fromJson(run.out.split(u'\n', Qt::SkipEmptyParts).value(0).toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("COM1 已斷線；伺服器違反了 telnet／RFC 2217 協定（%1），連線已中止").arg(why));
    }

    // A server that agrees to the opening, then floods telnet requests. An
    // option offered over and over is refused once, whether the server
    // reads or not, and the log runs to its end; one taken back and offered
    // again to a client whose answers the server never reads ends the run,
    // and the record says why. Memory stays bounded throughout.
    void floodingServerKeepsMemoryBounded_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("outcome");  // the end of the ending's line
        // A generous ceiling on the tool's memory, which holds about 11 MB alone.
        QTest::addColumn<qint64>("ceilingMiB");

        QTest::newRow("offers unknown options, never reads")
            << QByteArray::fromHex("fffb18fffd1f") << false << 0 << "  讀了 0 行，0 個樣本$" << qint64(64);
        QTest::newRow("offers unknown options, reads")
            << QByteArray::fromHex("fffb18fffd1f") << true << 0 << "  讀了 0 行，0 個樣本$" << qint64(24);
        // The queue ends within an answer of its bound, however the sends cut it.
        const QString notRead = QStringLiteral("伺服器不讀取送給它的資料（6553[4-6] 個位元組等著送出），連線已中止");
        QTest::newRow("takes BINARY back and offers it again, never reads")
            << QByteArray::fromHex("fffc00fffb00") << false << 4
            << QStringLiteral("  COM1 已斷線；讀了 0 行，0 個樣本；%1$").arg(notRead) << qint64(64);
    }
    void floodingServerKeepsMemoryBounded()
    {
        QFETCH(QByteArray, requests);
        QFETCH(bool, reads);
        QFETCH(int, exitCode);
        QFETCH(QString, outcome);
        QFETCH(qint64, ceilingMiB);
        ScriptedServer::Flooded flooded;
        std::atomic<bool> done{false};
        ScriptedServer server([&](ScriptedServer& server, int connection) {
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
            flooded = server.Flood(connection, requests.repeated(10000), reads);
            done = true;
        });
        qint64 peakKiB = 0;
        const Run run =
            Cli({"--port", "COM1", "log", "--seconds", "2"}, QStringLiteral("COM1=") + server.Address(), {}, &peakKiB);
        QCOMPARE(run.exitCode, exitCode);
        // The values go to the standard output, the ending to the standard error.
        QVERIFY2(QRegularExpression(outcome).match(run.err.trimmed()).hasMatch(), qPrintable(run.err));
        QVERIFY(peakKiB > 0);
        // The sanitizers hold much more of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        ceilingMiB *= 4;
#endif
        QVERIFY2(peakKiB < ceilingMiB * 1024, qPrintable(QString::number(peakKiB)));
        QTRY_VERIFY(done.load());
        QVERIFY(flooded.sent > 1'000'000);
        if (reads)
            QCOMPARE(flooded.firstReceived.toHex(), QByteArray("fffe18fffc1f"));
    }

    void listsNetworkPorts()
    {
        const Run run = Cli({"ports", "--json"}, QStringLiteral("COM2=rfc2217://10.0.0.7:4001"));
        QCOMPARE(run.exitCode, 0);
        const QJsonObject port = QJsonDocument::fromJson(run.out.trimmed().toUtf8()).object();
        QCOMPARE(port.value(QStringLiteral("port")).toString(), QStringLiteral("COM2"));
        QCOMPARE(port.value(QStringLiteral("device")).toString(), QStringLiteral("rfc2217://10.0.0.7:4001"));
        QVERIFY(port.value(QStringLiteral("network")).toBool());
        QVERIFY(Cli({"ports"}, QStringLiteral("COM2=rfc2217://10.0.0.7:4001")).out.contains(QStringLiteral("網路")));
    }

    // The Modbus master's commands through the server to the drive's slave,
    // on an address as it is, named by a COM port, over RFC 2217 and raw
    // TCP: what the slave holds, and what each request left there.
    void modbusThroughTheServer_data()
    {
        QTest::addColumn<QString>("port");  // "rfc2217", "tcp" or "COM3=rfc2217"
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("show");  // a "show" for the drive afterwards, and its answer
        QTest::addColumn<QString>("holds");
        const QStringList read{"modbus", "read", "--function", "3", "--address", "100", "--count", "2"};
        QTest::newRow("read, RFC 2217") << "rfc2217" << read << QStringList{"100 1000", "101 200"} << "" << "";
        QTest::newRow("read, raw TCP") << "tcp" << read << QStringList{"100 1000", "101 200"} << "" << "";
        QTest::newRow("read, a named port") << "COM3=rfc2217" << read << QStringList{"100 1000", "101 200"} << "" << "";
        QTest::newRow("write, raw TCP") << "tcp" << QStringList{"modbus", "write", "--address", "200", "7", "8"} << QStringList{}
                                        << "1 holding 200 2" << "ok 7 8";
        QTest::newRow("scan, RFC 2217") << "rfc2217" << QStringList{"modbus", "scan", "--from", "1", "--to", "3", "--limit-ms", "200"}
                                        << QStringList{"1"} << "" << "";
        QTest::newRow("poll, raw TCP") << "tcp"
                                       << QStringList{"modbus", "poll", "--row", "1:3:100:2", "--period", "0", "--count", "2"}
                                       << QStringList{"time,1/03/100,1/03/101"} << "" << "";
    }
    void modbusThroughTheServer()
    {
        QFETCH(QString, port);
        QFETCH(QStringList, command);
        QFETCH(QStringList, lines);
        QFETCH(QString, show);
        QFETCH(QString, holds);
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        QVERIFY(server.Running());
        const QString address = port.endsWith(QLatin1String("tcp")) ? server.RawAddress(0) : server.Rfc2217Address(0);
        const QString given = port.startsWith(QLatin1String("COM")) ? QStringLiteral("COM3=") + address : address;
        const Run run = Cli(QStringList{"--port", given, "--baud", "19200"} + command);
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        const QStringList printed = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(printed.mid(0, lines.size()), lines);
        if (command.contains(QStringLiteral("poll"))) {
            QCOMPARE(printed.size(), 3);
            QVERIFY2(printed[1].endsWith(QStringLiteral(",1000,200")) && printed[2].endsWith(QStringLiteral(",1000,200")),
                     qPrintable(run.out));
        }
        if (!show.isEmpty()) {
            QString held;
            QVERIFY(drive.Command(QStringLiteral("show ") + show, &held));
            QCOMPARE(held, holds);
        }
    }

    // A poll through a server that goes away ends then, with the device lost,
    // not at the end of its --seconds.
    void modbusPollEndsWhenTheServerGoes()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        QVERIFY(server.Running());
        QElapsedTimer clock;
        clock.start();
        const Run run = Cli({"--port", server.Rfc2217Address(0), "modbus", "poll", "--row", "1:3:100:1", "--period",
                             "20", "--seconds", "60", "--format", "json"},
                            {}, [&](QProcess&) {
                                QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).size() >= 8 * 3);
                                server.Kill();
                            });
        QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.exitCode, 4);
        const QJsonObject record = QJsonDocument::fromJson(run.out.split(u'\n', Qt::SkipEmptyParts).last().toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("code")).toString(), QStringLiteral("device-lost"));
        QVERIFY2(record.value(QStringLiteral("outcome")).toString().contains(QStringLiteral("已斷線")), qPrintable(run.out));
    }

    // The Modbus rate test through the server: its line settings at the
    // server, its writes confirmed by the drive behind it.
    // A peer that streams values as fast as it can for 10 s, logged for 5:
    // the log holds the peer back (the pseudo-terminal's writes wait, the
    // server's TCP window closes) instead of holding what it cannot write
    // yet, ends on time, and every row it wrote is whole, none missing.
    void logHoldsAFloodBack_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("pseudo-terminal") << "pty";
        QTest::newRow("TCP server") << "tcp";
        QTest::newRow("RFC 2217 through ser2net") << "rfc2217";
    }
    void logHoldsAFloodBack()
    {
        QFETCH(QString, link);
        std::atomic<bool> ended = false;
        QElapsedTimer flooding;
        flooding.start();
        const auto flowing = [&] { return !ended && flooding.elapsed() < 10'000; };
        PtyPeer peer;
        std::thread writer;
        if (link != QLatin1String("tcp")) {
            writer = std::thread([&] {
                for (qint64 next = 0; flowing();) {
                    QByteArray piece = CountingLines(next);
                    for (qsizetype sent = 0; flowing() && !peer.Send(piece, 100, &sent);)
                        piece.remove(0, sent);
                }
            });
        }
        ScriptedServer server([&](ScriptedServer&, int connection) {
            for (qint64 next = 0; flowing() && ScriptedServer::Write(connection, CountingLines(next));) {
            }
        });
        std::unique_ptr<Ser2net> ser2net;
        QString port = link == QLatin1String("tcp") ? server.Address(QStringLiteral("tcp")) : peer.SlavePath();
        if (link == QLatin1String("rfc2217")) {
            ser2net = std::make_unique<Ser2net>(QStringList{peer.SlavePath()}, false);
            port = ser2net->Rfc2217Address(0);
        }
        QTemporaryDir folder;
        const QString csv = folder.filePath(QStringLiteral("log.csv"));
        const WatchedRun run = RunWatched({"--port", port, "log", "--seconds", "5"}, csv, kMostFloodKb);
        ended = true;
        if (writer.joinable())
            writer.join();
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.elapsedMs < 6000, qPrintable(QString::number(run.elapsedMs)));
        QVERIFY2(run.peakKb < kMostFloodKb, qPrintable(QString::number(run.peakKb)));
        qint64 rows = 0;
        const QString wrong = WrongInFloodLog(csv, &rows);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(rows > 10'000, qPrintable(QString::number(rows)));
        QVERIFY2(run.err.contains(QStringLiteral("，%1 個樣本").arg(rows)), qPrintable(run.err));
    }

    void modbusRateThroughTheServer()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        const Run run = Cli({"--port", server.Rfc2217Address(0), "--baud", "19200", "modbus-rate", "--seconds", "1",
                             "--address", "40011", "--value", "7"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(drive.ReadRecord(QStringLiteral("modbus-writes.txt")).startsWith("10 7\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliNetwork)
#include "tst_cli_network.moc"
