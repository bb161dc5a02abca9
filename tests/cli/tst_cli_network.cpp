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
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cctype>
#include <memory>
#include <thread>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run Cli(const QStringList& arguments, const QString& ports = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANT_CLI), arguments);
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

    void failuresEndTheOpenWithTheirReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "refused" << "拒絕連線";
        QTest::newRow("drops every packet") << "silent" << "在 1 秒內沒有回應";
        QTest::newRow("never answers the negotiation") << "mute" << "在 1 秒內沒有回應 RFC 2217 的選項協商";
        QTest::newRow("does not resolve") << "no host" << "找不到主機";
    }
    void failuresEndTheOpenWithTheirReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        SilentHost silent;
        ScriptedServer mute([](ScriptedServer& server, int connection) { server.Drain(connection); });
        const QString address = kind == QLatin1String("refused")  ? QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreeTcpPort())
                                : kind == QLatin1String("silent") ? silent.Address()
                                : kind == QLatin1String("mute")   ? mute.Address()
                                                                  : QStringLiteral("rfc2217://%1.invalid:1").arg(QString(64, u'a'));
        QElapsedTimer clock;
        clock.start();
        const Run run = Cli({"--port", "COM1", "--connect-timeout", "1", "version"}, QStringLiteral("COM1=") + address);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.out.contains(reason), qPrintable(run.out));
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
