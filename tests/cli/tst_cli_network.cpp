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

#include <memory>
#include <mutex>

#include <sys/socket.h>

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
        QVERIFY2(record.value(QStringLiteral("outcome")).toString().endsWith(QStringLiteral("參數區塊只送出 31/53 行，沒有存檔")),
                 qPrintable(record.value(QStringLiteral("outcome")).toString()));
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
