// The drive dialogues on a drive behind ser2net, as a program without a
// window runs them: the drive gets the same bytes as on a local port, the
// loader's settings switch on the same connection, and a server that goes
// away ends the dialogue with nothing more sent.
#include "core/FirmwareUpdate.h"
#include "core/MotorSetup.h"
#include "core/NetworkFailure.h"
#include "core/ParameterDownload.h"
#include "core/ParameterUpload.h"
#include "core/ProgramDownload.h"
#include "core/Session.h"
#include "core/DialogueRunner.h"
#include "core/VersionQuery.h"
#include "serial/NetworkLink.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include "ScriptedServer.h"
#include "Ser2net.h"
#include "DriveFiles.h"
#include "VirtualDrive.h"

#include <QtTest>

#include <fcntl.h>
#include <netdb.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The parameters row expects these bytes unchanged between DLC and SAVE C, so the CRLFs and the
// braces on their own lines are part of what is tested.
const QByteArray kBlock = "{\r\nPN10=1500\r\nPN11=300\r\nPN23=200\r\n}\r\n";
// The expected line appends SAVE P directly to this text, so a dialogue that dropped its last line
// end or added one would fail the program rows.
const QByteArray kProgram = Lines("MA %d00", 20);
const QByteArray kFirmware = HexFile(10);

using RunDialogue = std::function<DialogueEnding(Session&, DialogueHost&)>;

// The dialogue on the calling thread, as korvant-cli runs it.
DialogueEnding RunOn(DialogueRunner& runner, Session& session, const RunDialogue& dialogue,
                     DialogueRunner::ProgressShown progress = {})
{
    DialogueRunner::Request request;
    // The runner's job takes a host alone, so the session is bound here. Capturing by reference
    // holds because Run hands back the ending before this function's arguments go out of scope.
    request.job = [&](DialogueHost& host) { return dialogue(session, host); };
    request.progress = std::move(progress);
    return runner.Run(request).ending;
}

// The terminal's settings as the server left them.
termios TerminalSettings(const QString& path)
{
    termios settings{};
    // Terminal settings belong to the device, not to one descriptor, so a second open sees what
    // the server set. O_NOCTTY keeps the terminal from becoming this process's controlling one,
    // and O_NONBLOCK keeps the open from waiting for a carrier.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ::tcgetattr(fd, &settings);
    ::close(fd);
    return settings;
}

}  // namespace

// Lets the test table store a dialogue in a column and QFETCH take it out again. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RunDialogue)

class TestNetworkDialogues : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row. The limit is shared by the
    // whole process and some tests change it; without the reset, a 500 ms limit would carry over
    // into whatever runs next.
    void init() { network::SetConnectTimeout(network::kDefaultConnectTimeout); }

    void dialoguesGiveTheDriveTheSameBytes_data()
    {
        // Each row must supply its values in this column order: the transport, the dialogue, the
        // options for the virtual drive, and the exact bytes the drive must have received at the
        // end.
        QTest::addColumn<bool>("rfc2217");
        QTest::addColumn<RunDialogue>("dialogue");
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<QByteArray>("line");

        // A row stores a callable, and the dialogue object is built when the row runs, on that
        // row's session. The lambdas capture nothing, so they stay valid after this function
        // returns.
        const RunDialogue parameters = [](Session& session, DialogueHost& host) {
            return ParameterDownload(session, host, kBlock).Run();
        };
        const RunDialogue program = [](Session& session, DialogueHost& host) {
            return ProgramDownload(session, host, kProgram).Run();
        };
        // The number 42 must reach the drive padded to three digits, as SU=042.
        const RunDialogue motor = [](Session& session, DialogueHost& host) {
            return MotorSetup(session, host, 42, QStringLiteral("MT=H350A"), QStringLiteral("IMD=0")).Run();
        };
        const RunDialogue firmware = [](Session& session, DialogueHost& host) {
            return FirmwareUpdate(session, host, kFirmware, 3000).Run();
        };
        const RunDialogue version = [](Session& session, DialogueHost& host) { return VersionQuery(session, host).Run(); };
        // What a backup and a comparison read: the drive's whole block.
        const RunDialogue upload = [](Session& session, DialogueHost& host) {
            // Named rather than temporary, because the block is read from it after Run has
            // returned.
            ParameterUpload reading(session, host);
            const DialogueEnding ending = reading.Run();
            const QByteArray& block = reading.Block();
            // An upload sends nothing but ULC, so the received bytes cannot show whether the
            // drive's answer was read whole. The check is folded into the ending instead: a block
            // lacking its start, PN82 or the closing brace turns into Unconfirmed, and the row
            // fails.
            return block.startsWith("{\r\nPN1=") && block.contains("\r\nPN82=") && block.endsWith("}") ? ending
                                                                                                   : DialogueEnding::Unconfirmed;
        };
        // Each of the six dialogues gets a row per transport, twelve in all. The expected bytes
        // never depend on rfc2217, which is the point of the test.
        for (const bool rfc2217 : {true, false}) {
            const char* mode = rfc2217 ? "rfc2217" : "raw tcp";
            QTest::addRow("parameters, %s", mode) << rfc2217 << parameters << QStringList() << "DLC\r\n" + kBlock + "SAVE C\r\n";
            QTest::addRow("program, %s", mode) << rfc2217 << program << QStringList{"--fault", "pieces"}
                                               << "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n" + kProgram + "SAVE P\r\n";
            QTest::addRow("motor setup, %s", mode)
                << rfc2217 << motor << QStringList()
                << QByteArray("SU=042\r\nMD=5\r\nMT=H350A\r\nY\r\nIMD=0\r\nDF\r\nSI\r\nSAVE C\r\nRESET H\r\n");
            // This is the one expected line that begins with an empty line and Y; the test below
            // recognises the firmware rows by it.
            QTest::addRow("firmware, %s", mode) << rfc2217 << firmware << QStringList{"--loader"} << "\r\nY\r\nY\r\n" + kFirmware;
            // QtTest stores a bare string literal as a QString, so a row made of a literal alone
            // is wrapped to match the QByteArray column.
            QTest::addRow("version, %s", mode) << rfc2217 << version << QStringList() << QByteArray("?VER\r\n");
            QTest::addRow("parameter upload, %s", mode) << rfc2217 << upload << QStringList{"--fault", "pieces"}
                                                        << QByteArray("ULC\r\n");
        }
    }
    void dialoguesGiveTheDriveTheSameBytes()
    {
        QFETCH(bool, rfc2217);
        QFETCH(RunDialogue, dialogue);
        QFETCH(QStringList, drive);
        QFETCH(QByteArray, line);
        // The drive comes first because the server needs its terminal's path. Destruction runs the
        // other way: runner, session, server, then drive.
        VirtualDrive virtualDrive(drive);
        Ser2net server({virtualDrive.SlavePath()});
        QVERIFY(server.Running());
        // The settings passed to Open carry no address; the map supplies it. It must therefore be
        // replaced before the session opens.
        PortMap::Current() =
            PortMap::FromPaths({rfc2217 ? server.Rfc2217Address(0) : server.RawAddress(0)});
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        // Taken before the dialogue runs and compared afterwards, so a dialogue that closed and
        // reopened the port to change speed would be noticed.
        const std::uint64_t opening = session.Opening();
        DialogueRunner runner(session);
        QCOMPARE(RunOn(runner, session, dialogue), DialogueEnding::Confirmed);
        QVERIFY(runner.Drain().None());
        // The bytes still pass through the server and the terminal after the dialogue has ended,
        // so the record is polled. It is compared whole: a missing, altered or additional byte
        // keeps it from matching.
        QTRY_COMPARE(virtualDrive.ReadRecord(QStringLiteral("received.bin")), line);
        // The loader's line came on the same connection; through RFC 2217
        // the terminal took it.
        QCOMPARE(session.Opening(), opening);
        // Raw TCP has no way to carry line settings, so the terminal is checked for RFC 2217
        // alone. The port was opened at 9600, so finding 38400 here shows that the server applied
        // the switch.
        if (rfc2217 && line.startsWith("\r\nY")) {
            const termios settings = TerminalSettings(virtualDrive.SlavePath());
            QCOMPARE(cfgetospeed(&settings), speed_t(B38400));
            // Masked to the two flow control bits, since other input flags may be set as well;
            // both bits have to be on.
            QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
            QCOMPARE(session.Settings().baud, 38400);
        }
    }

    // The server killed in the middle of a program download: the dialogue
    // ends as a lost port, its file cut at a line, no SAVE P after it; the
    // port opens again once the server is back.
    void serverKilledMidDownloadSavesNothing()
    {
        VirtualDrive virtualDrive;
        Ser2net server({virtualDrive.SlavePath()});
        PortMap::Current() = PortMap::FromPaths({server.Rfc2217Address(0)});
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        DialogueRunner runner(session);
        // Far longer than the point at which the server is killed, so most of the program is still
        // unsent when the connection goes.
        const QByteArray program = Lines("MA %d00", 200);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(RunOn(runner, session, [&](Session& s, DialogueHost& host) { return ProgramDownload(s, host, program).Run(); },
                       [&](DialogueHost::Stage stage, qsizetype sent, qsizetype) {
                           // Equality, not a lower bound, so that reports of later counts do not
                           // kill the server again. If the count never came to 10, the download
                           // would run to its end and the expected DeviceLost would not appear.
                           if (stage == DialogueHost::Stage::SendingData && sent == 10)
                               server.Kill();
                       }),
                 DialogueEnding::DeviceLost);
        // The clock covers the whole dialogue, so a loss that was noticed only after long waits
        // for answers would fail here.
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(session.Port().LostError(), 0);
        // Compares just the opening words: "COM1", a space and three characters make 8.
        QCOMPARE(EndingText(DialogueKind::ProgramDownload, DialogueEnding::DeviceLost, QStringLiteral("COM1"))
                     .left(8),
                 QStringLiteral("COM1 已斷線"));
        const QByteArray received = virtualDrive.ReadRecord(QStringLiteral("received.bin"));
        const QByteArray start = "MD=5\r\nEXIT\r\nDPI\r\nDLP\r\nY\r\n";
        QVERIFY(received.startsWith(start));
        // What follows the opening commands must be a prefix of the program, which rules out lines
        // skipped, repeated or changed before the cut.
        QVERIFY(program.startsWith(received.mid(start.size())));
        QVERIFY(!received.contains("SAVE P"));

        // The port map is left as it was, so the restarted server has to be reachable at the same
        // address.
        QVERIFY(server.Start());
        QVERIFY(session.Open(session.Settings()));
        // Serves as a marker. Once it is at the end of the record, whatever was sent before it has
        // arrived too, so the last check cannot pass merely because a SAVE P was still on its way.
        session.Send("?VER\r\n");
        QTRY_VERIFY(virtualDrive.ReadRecord(QStringLiteral("received.bin")).endsWith("?VER\r\n"));
        QVERIFY(!virtualDrive.ReadRecord(QStringLiteral("received.bin")).contains("SAVE P"));
    }

    // Why an open failed, as the window and the command line say it.
    void failuresInWords_data()
    {
        QTest::addColumn<QString>("address");
        // One int carries resolver codes, errno values and NetworkLink's own codes, so these must
        // not overlap: the description has nothing but the number to tell them apart.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");

        const QString server = QStringLiteral("rfc2217://10.0.0.7:4001");
        // The expected text stops at the opening bracket, as the wording that follows it is not
        // fixed by this test.
        QTest::newRow("does not resolve") << QStringLiteral("rfc2217://nosuch:4001") << int(EAI_NONAME)
                                          << int(OpenFailureKind::HostNotFound) << QStringLiteral("找不到主機 nosuch（");
        QTest::newRow("refused") << server << int(ECONNREFUSED) << int(OpenFailureKind::ConnectionRefused)
                                 << server + QStringLiteral(" 拒絕連線");
        QTest::newRow("no answer") << server << int(ETIMEDOUT) << int(OpenFailureKind::NoAnswer)
                                   << server + QStringLiteral(" 在 5 秒內沒有回應");
        // Shares its kind with the row above; only the words tell a host that was silent from a
        // server that connected but did not negotiate.
        QTest::newRow("no negotiation") << server << NetworkLink::kNoNegotiation << int(OpenFailureKind::NoAnswer)
                                        << server + QStringLiteral(" 在 5 秒內沒有回應 RFC 2217 的選項協商");
        QTest::newRow("not rfc2217") << server << NetworkLink::kNotRfc2217 << int(OpenFailureKind::NotRfc2217)
                                     << server + QStringLiteral(" 不是 RFC 2217 伺服器");
        QTest::newRow("protocol broken") << server << NetworkLink::kProtocolBroken << int(OpenFailureKind::NotRfc2217)
                                         << server + QStringLiteral(" 違反了 telnet／RFC 2217 協定");
        QTest::newRow("hung up") << server << NetworkLink::kClosedByServer << int(OpenFailureKind::ConnectionDropped)
                                 << server + QStringLiteral(" 在開啟時中斷了連線");
        QTest::newRow("cancelled") << server << NetworkLink::kCancelled << int(OpenFailureKind::Cancelled)
                                   << QStringLiteral("已取消連線到 ") + server;
        QTest::newRow("not an address") << QStringLiteral("rfc2217://h:0") << int(EINVAL) << int(OpenFailureKind::BadAddress)
                                        << QStringLiteral("rfc2217://h:0 不是網路通訊埠的位址");
    }
    void failuresInWords()
    {
        QFETCH(QString, address);
        QFETCH(int, error);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // No connection is made: the description is built from the number and the address alone,
        // so rare failures can be tested without provoking them.
        const OpenFailure failure = DescribeOpenFailure(error, address);
        QCOMPARE(int(failure.kind), kind);
        QVERIFY2(failure.reason.startsWith(reason), qPrintable(failure.reason));
        QVERIFY(!failure.reason.contains(u'\n'));
    }

    // The loader's switch on a server that keeps another speed: the switch
    // fails with the setting it refused, and the port is closed, as a local
    // device that does not keep a setting.
    void switchTheServerRefusesClosesThePort()
    {
        // The script answers three messages in turn: the opening negotiation, the settings of the
        // first open, and the loader's switch. The third answer gives 9600 for code 1, the baud
        // rate, whatever was asked.
        ScriptedServer server([](ScriptedServer& script, int connection) {
            ScriptedServer::Write(connection, Rfc2217Agreement(script.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(script.Read(connection, 2000)));
            ScriptedServer::Write(connection, Rfc2217Agreement(script.Read(connection, 2000), [](int code, const QByteArray&) {
                                      return code == 1 ? 9600 : -1;
                                  }));
            // Keeps the connection open and read after the refusal. Returning would close it, and
            // the session could then see a dropped connection instead of a refused setting.
            script.Drain(connection);
        });
        PortMap::Current() = PortMap::FromPaths({server.Address()});
        Session session;
        QVERIFY(session.Open(PortSettings{1, 9600, 'N', 8, 1, 0}));
        QVERIFY(!session.Reopen(AtLoaderSpeed(session.Settings(), 38400)));
        QCOMPARE(session.LastFailure().kind, OpenFailureKind::SettingsRefused);
        // The reason must name the speed that was asked for, not the 9600 the server kept.
        QVERIFY2(session.LastFailure().reason.contains(QStringLiteral("鮑率 38400")), qPrintable(session.LastFailure().reason));
        QVERIFY(!session.IsOpen());
    }

    // A server that breaks the protocol while the port opens: the open fails,
    // and its words name the break, as a lost connection's do.
    void openCutByABrokenProtocolNamesTheBreak_data()
    {
        QTest::addColumn<bool>("agreed");        // the negotiation answered first
        QTest::addColumn<QByteArray>("misdeed"); // then this, and the connection closed
        QTest::addColumn<bool>("flood");         // over and over, never reading
        QTest::addColumn<QString>("why");        // after the address, a pattern

        // 0xff is telnet's IAC, and the 07 after it is the byte 7 quoted in the expected words.
        QTest::newRow("byte after IAC") << false << QByteArray::fromHex("ff07") << false
                                        << "違反了 telnet／RFC 2217 協定（IAC 之後的位元組 7 不是命令）";
        // Opens a subnegotiation with IAC SB but never sends the closing IAC SE, so the connection
        // ends inside it.
        QTest::newRow("closed inside a subnegotiation") << false << QByteArray::fromHex("fffa2c65") << false
                                                        << "違反了 telnet／RFC 2217 協定（子協商還沒結束就關閉了連線）";
        // 0x66 is the 102 in the expected words; it comes with two value bytes, 01 and 02, where
        // one belongs. The negotiation has to be agreed first, so that this arrives as an answer
        // to the settings.
        QTest::newRow("settings answer of the wrong size")
            << true << QByteArray::fromHex("fffa2c660102fff0") << false
            << "違反了 telnet／RFC 2217 協定（COM-PORT-OPTION 的回答 102 的值長度不對）";
        // Each six bytes withdraw option 0 and offer it again, which keeps calling for answers
        // that the server never reads. The count varies slightly with what is queued when the
        // limit is hit, hence the character class.
        QTest::newRow("answers not read") << false << QByteArray::fromHex("fffc00fffb00") << true
                                          << "不讀取送給它的資料（6553[4-6] 個位元組等著送出）";
    }
    void openCutByABrokenProtocolNamesTheBreak()
    {
        QFETCH(bool, agreed);
        QFETCH(QByteArray, misdeed);
        QFETCH(bool, flood);
        QFETCH(QString, why);
        ScriptedServer server([&](ScriptedServer& script, int connection) {
            const QByteArray opening = script.Read(connection, 2000);
            if (agreed) {
                ScriptedServer::Write(connection, Rfc2217Agreement(opening));
                // Takes the settings request and leaves it unanswered, so the misdeed arrives in
                // the place of its answer.
                script.Read(connection, 2000);
            }
            if (flood)
                script.Flood(connection, misdeed.repeated(10000), false);
            else
                ScriptedServer::Write(connection, misdeed);
        });
        // Long enough that the protocol break ends the open; with a short limit it could end as
        // NoAnswer instead.
        network::SetConnectTimeout(std::chrono::seconds(5));
        PortMap::Current() = PortMap::FromPaths({server.Address()});
        Session session;
        QVERIFY(!session.Open(PortSettings{1, 9600, 'N', 8, 1, 0}));
        const OpenFailure failure = session.LastFailure();
        QCOMPARE(failure.kind, OpenFailureKind::NotRfc2217);
        // The address is escaped because its dots would otherwise match any character, while the
        // words stay a pattern. Their brackets are full-width characters, so they form no groups.
        // Both ends are anchored, so nothing may follow the reason.
        const QRegularExpression reason(
            QStringLiteral("^%1 %2$").arg(QRegularExpression::escape(server.Address()), why));
        QVERIFY2(reason.match(failure.reason).hasMatch(), qPrintable(failure.reason));
    }

    // A server that takes the connection and never answers the negotiation:
    // the open ends within its limit, with its reason.
    void openEndsWhenTheServerNeverAnswers()
    {
        // Reads everything and writes nothing: the TCP connection succeeds, and the time limit is
        // what must end the open.
        ScriptedServer mute([](ScriptedServer& server, int connection) { server.Drain(connection); });
        network::SetConnectTimeout(std::chrono::milliseconds(500));
        PortMap::Current() = PortMap::FromPaths({mute.Address()});
        Session session;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}));
        // Three times the limit, which leaves room for a slow machine and still shows that the 500
        // ms were obeyed.
        QVERIFY(clock.elapsed() < 1500);
        QCOMPARE(session.LastFailure().kind, OpenFailureKind::NoAnswer);
        // The seconds in the text come from the limit in force, here 500 ms written as 0.5.
        QVERIFY(session.LastFailure().reason.contains(QStringLiteral("0.5 秒內沒有回應 RFC 2217")));
        // After the failed open the session can still be handed to a runner; the dialogue then
        // ends as NotOpen.
        DialogueRunner runner(session);
        QCOMPARE(RunOn(runner, session, [](Session& s, DialogueHost& host) { return VersionQuery(s, host).Run(); }),
                 DialogueEnding::NotOpen);
    }
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestNetworkDialogues)
#include "tst_network_dialogues.moc"
