// korvant-cli on drives behind the network, run as a script runs it.
#include "ScriptedServer.h"
#include "Ser2net.h"
#include "TestFiles.h"
#include "VirtualDrive.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// korvant-cli as a script runs it; `meanwhile` runs once it has started.
Run Cli(const QStringList& arguments, const QString& ports = {}, const std::function<void(QProcess&)>& meanwhile = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANT_CLI), arguments);
    if (meanwhile && process.waitForStarted())
        meanwhile(process);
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
        const QStringList read{"modbus", "read", "--function", "3", "--address", "0", "--count", "1"};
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
        const QString address = kind == QLatin1String("refused")  ? QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreeTcpPort())
                                : kind == QLatin1String("silent") ? silent.Address()
                                : kind == QLatin1String("mute")   ? mute.Address()
                                                                  : QStringLiteral("rfc2217://%1.invalid:1").arg(QString(64, u'a'));
        QElapsedTimer clock;
        clock.start();
        const Run run = Cli(QStringList{"--port", "COM1", "--connect-timeout", "1"} + command, QStringLiteral("COM1=") + address);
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
