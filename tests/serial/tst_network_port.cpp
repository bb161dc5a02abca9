// The serial port on a network server: through the real ser2net in front of
// a pseudo-terminal, in RFC 2217 and raw TCP mode, and against scripted
// servers that misbehave as no real one does.
#include "serial/ByteTap.h"
#include "serial/CSerialPort.h"
#include "serial/LineSettings.h"
#include "serial/NetworkLink.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"
#include "serial/ProtocolBreak.h"
#include "serial/ReceivedBytes.h"
#include "serial/TelnetStream.h"

#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "Ser2net.h"

#include <QElapsedTimer>
#include <QtTest>

#include <mutex>

#include <netdb.h>
#include <termios.h>

// Lets the metatype system carry a ProtocolBreak, which addColumn and QFETCH need to hold one in a
// test data row. The macro has to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(ProtocolBreak)

// How QCOMPARE shows a break.
static char* toString(const ProtocolBreak& problem)
{
    // The std::string is gone at the end of this statement, so its text has to be copied. QtTest
    // frees what toString returns with delete[], which matches qstrdup.
    return qstrdup(ProtocolBreakTrace(problem).c_str());
}

namespace {

// Builds 320 bytes: the values 0 to 255 in order, then 64 more of 0xff. Telnet marks its commands
// with 0xff and doubles one that is data, so the run at the end shows whether long stretches of it
// are coded and decoded right.
QByteArray EveryByte()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    return bytes + QByteArray(64, '\xff');
}

// What a session log would get: the drive's bytes both ways.
class Tapped : public ByteTap {
public:
    void Received(const std::uint8_t* bytes, std::size_t count) override { Add(m_received, bytes, count); }
    void Sent(const std::uint8_t* bytes, std::size_t count) override { Add(m_sent, bytes, count); }
    QByteArray ReceivedBytes() const
    {
        // The copy is made while the lock is held, so the test thread can compare it while the
        // port goes on adding bytes.
        const std::lock_guard guard(m_lock);
        return m_received;
    }
    QByteArray SentBytes() const
    {
        const std::lock_guard guard(m_lock);
        return m_sent;
    }

private:
    // Both directions come through here under the one lock, since sent and received bytes may be
    // reported from different threads. The bytes are copied, so the caller's buffer is not needed
    // after the call.
    void Add(QByteArray& to, const std::uint8_t* bytes, std::size_t count)
    {
        const std::lock_guard guard(m_lock);
        to.append(reinterpret_cast<const char*>(bytes), qsizetype(count));
    }
    // Mutable so that the const getters can take it.
    mutable std::mutex m_lock;
    QByteArray m_received;
    QByteArray m_sent;
};

// The order of the members matters: `port` is given the address of `received`, and members are
// destroyed in reverse, so the port goes before the buffer it fills.
struct OpenPort {
    ReceivedBytes received;
    CSerialPort port{&received};

    bool Open(const QString& address, int baud = 9600, int flowControl = 0)
    {
        // The current port map is shared by the whole process. Each Open replaces it with a list
        // of this one address, which the port number 1 below then picks.
        PortMap::Current() = PortMap::FromPaths({address});
        if (!port.Open(1, baud, 'N', 8, 1, flowControl))
            return false;
        // The reader is started after a successful open and not before; a failed one returns above
        // with no thread started.
        port.StartReaderThread();
        return true;
    }
    void Write(const QByteArray& bytes) { port.Write(bytes.constData(), std::size_t(bytes.size())); }
};

// A server that agrees to the opening, then plays `after`.
ScriptedServer::Script Agreeing(std::function<void(ScriptedServer&, int)> after)
{
    // `after` is captured by value because the script runs on after Agreeing has returned. What
    // `after` itself captures by reference must outlive the server.
    return [after](ScriptedServer& server, int connection) {
        // The opening takes two rounds, each answered from what the client just sent: first the
        // options, then the line settings. Whatever `after` reads comes later than both.
        ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
        ScriptedServer::Write(connection, Rfc2217Agreement(server.Read(connection, 2000)));
        after(server, connection);
    };
}

}  // namespace

class TestNetworkPort : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row. The connect timeout is shared
    // by the process and failsToOpenWithItsReason shortens it, so it is put back here even when
    // that test stops early at a failed check.
    void init() { network::SetConnectTimeout(network::kDefaultConnectTimeout); }

    void carriesEveryByteBothWays_data()
    {
        QTest::addColumn<bool>("rfc2217");
        QTest::newRow("rfc2217") << true;
        QTest::newRow("raw tcp") << false;
    }
    void carriesEveryByteBothWays()
    {
        QFETCH(bool, rfc2217);
        PtyPeer peer;
        Ser2net server({peer.SlavePath()});
        QVERIFY(server.Running());
        Tapped tap;  // outlives the port, whose reader thread calls it
        OpenPort open;
        // Set before the open, so that the tap misses nothing of what the port carries.
        open.port.SetTap(&tap);
        QVERIFY(open.Open(rfc2217 ? server.Rfc2217Address(0) : server.RawAddress(0)));
        const QByteArray bytes = EveryByte();
        open.Write(bytes);
        QVERIFY(peer.WaitForReceived(bytes.size(), 5000));
        QCOMPARE(peer.Received(), bytes);
        QVERIFY(peer.Send(bytes));
        QTRY_COMPARE_WITH_TIMEOUT(open.received.CopyFrom(), bytes, 5000);
        QCOMPARE(tap.SentBytes(), bytes);  // the drive's bytes, not their telnet coding
        QCOMPARE(tap.ReceivedBytes(), bytes);
        QCOMPARE(open.port.CountedWritten(), 0u);
        // 320 in both modes. Over RFC 2217 the 65 bytes of 0xff travel doubled, yet each counts
        // once.
        QCOMPARE(open.port.ReceivedSinceOpen(), quint64(bytes.size()));
    }

    // The server is asked for the line settings and the terminal gets them;
    // the loader's switch happens on the same connection. ser2net does not
    // answer for the modem lines of a pseudo-terminal: the open goes on and
    // says so.
    void linesSettingsReachTheTerminal()
    {
        PtyPeer peer;
        Ser2net server({peer.SlavePath()});
        OpenPort open;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(open.Open(server.Rfc2217Address(0), 19200, 0));
        // Staying under the settings' wait shows that the unanswered modem lines did not hold up
        // the open for the full time.
        QVERIFY(clock.elapsed() < NetworkLink::kSettingsWait.count());
        QCOMPARE(open.port.LastUnconfirmedSettings(), unsigned(kLineDtr | kLineRts));
        QVERIFY(open.port.SwitchesInPlace());
        termios settings = peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B19200));
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(0));

        // Written right before the switch with no wait between, so the check of the received text
        // also shows that the switch neither loses nor reorders output.
        open.Write("before\r\n");
        // The last two arguments are the stop bits and the flow control: 2 has to show up as
        // CSTOPB on the terminal, and 1 as IXON with IXOFF, both of which were off after the open
        // with 0.
        QVERIFY(open.port.Reconfigure(38400, 'N', 8, 2, 1));
        QCOMPARE(open.port.LastUnconfirmedSettings(), 0u);
        open.Write("after\r\n");
        // 15 is the 8 bytes of the first line and the 7 of the second, line ends included.
        QVERIFY(peer.WaitForReceived(15, 5000));
        QCOMPARE(peer.Received(), QByteArray("before\r\nafter\r\n"));
        settings = peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B38400));
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
        QVERIFY(settings.c_cflag & CSTOPB);
        QVERIFY(!open.port.DeviceLost());
    }

    // A raw stream has no settings of its own to change: it switches in place
    // by changing nothing.
    void rawStreamKeepsTheServersSettings()
    {
        PtyPeer peer;
        Ser2net server({peer.SlavePath()});
        OpenPort open;
        QVERIFY(open.Open(server.RawAddress(0), 38400, 1));
        QVERIFY(open.port.SwitchesInPlace());
        // Succeeds although nothing changes: 38400 was asked for at the open and 115200 here, and
        // the terminal still stands at 9600 below.
        QVERIFY(open.port.Reconfigure(115200, 'N', 8, 1, 0));
        const termios settings = peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B9600));  // ser2net's own
    }

    // `kind` picks the script's behaviour or the address in the test; `error` is what
    // LastOpenError must give. The codes come from three sources: errno, NetworkLink's own, and
    // the resolver's EAI values.
    void failsToOpenWithItsReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");

        QTest::newRow("refused") << "refused" << ECONNREFUSED;
        QTest::newRow("host that drops every packet") << "silent host" << ETIMEDOUT;
        QTest::newRow("never answers the negotiation") << "mute" << NetworkLink::kNoNegotiation;
        QTest::newRow("refuses com-port-option") << "no com port" << NetworkLink::kNotRfc2217;
        QTest::newRow("hangs up at once") << "hangs up" << NetworkLink::kClosedByServer;
        QTest::newRow("raw stream that hangs up at once") << "raw hangs up" << NetworkLink::kClosedByServer;
        QTest::newRow("breaks the protocol") << "breaks" << NetworkLink::kProtocolBroken;
        QTest::newRow("keeps another speed") << "other speed" << EINVAL;
        QTest::newRow("settings answer of the wrong size") << "wrong size" << NetworkLink::kProtocolBroken;
        // The port number in this address, 99999, is above 65535, the highest TCP has.
        QTest::newRow("address that is none") << "bad address" << EINVAL;
        // A label longer than DNS allows fails in the resolver itself, with
        // no query sent anywhere.
        QTest::newRow("host that does not resolve") << "no such host" << int(EAI_NONAME);
    }
    void failsToOpenWithItsReason()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        // Short, so that the rows that run into the limit end soon. The time checks at the end of
        // the test count with this same 600.
        network::SetConnectTimeout(std::chrono::milliseconds(600));
        const auto script = [kind](ScriptedServer& server, int connection) {
            // A raw stream's client says nothing first.
            const QByteArray client = kind.startsWith(QLatin1String("raw")) ? QByteArray() : server.Read(connection, 2000);
            if (kind == QLatin1String("no com port"))
                ScriptedServer::Write(connection, QByteArray::fromHex("fffe2cfffd00fffb00"));
            else if (kind == QLatin1String("hangs up") || kind == QLatin1String("raw hangs up"))
                ScriptedServer::Write(connection, "Port already in use\r\n");
            else if (kind == QLatin1String("breaks"))
                ScriptedServer::Write(connection, QByteArray::fromHex("fffd2cff05"));
            else if (kind == QLatin1String("other speed") || kind == QLatin1String("wrong size")) {
                ScriptedServer::Write(connection, Rfc2217Agreement(client));
                const QByteArray settings = server.Read(connection, 2000);
                // For "other speed" code 1 is answered with 9600 while the port asked for 38400.
                // The other codes get -1, and the test expects the speed alone to be reported as
                // refused.
                ScriptedServer::Write(connection, kind == QLatin1String("wrong size")
                                                      ? QByteArray::fromHex("fffa2c650096fff0")
                                                      : Rfc2217Agreement(settings, [](int code, const QByteArray&) {
                                                            return code == 1 ? 9600 : -1;
                                                        }));
            }
            // The kinds that hang up return here, which ends their connection. The others hold it
            // open, so that the port has to fail by its own judgement or its time limit; "mute"
            // has written nothing at all by now.
            if (!kind.contains(QLatin1String("hangs up")))
                server.Drain(connection);
        };
        ScriptedServer scripted(script);
        SilentHost silent;
        QString address = scripted.Address(kind.startsWith(QLatin1String("raw")) ? QStringLiteral("tcp") : QStringLiteral("rfc2217"));
        // These kinds replace the scripted server's address, so its script goes unused in their
        // rows.
        if (kind == QLatin1String("refused"))
            address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreeTcpPort());
        else if (kind == QLatin1String("silent host"))
            address = silent.Address();
        else if (kind == QLatin1String("bad address"))
            address = QStringLiteral("rfc2217://host:99999");
        else if (kind == QLatin1String("no such host"))
            address = QStringLiteral("rfc2217://%1.invalid:4001").arg(QString(64, u'a'));

        OpenPort open;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!open.Open(address, 38400));
        QCOMPARE(open.port.LastOpenError(), error);
        QVERIFY(!open.port.IsOpen());
        // Each ends within its time: the connect limit, and the settings'
        // answers (a second) after it.
        QVERIFY2(clock.elapsed() < 600 + NetworkLink::kSettingsWait.count() + 400, qPrintable(QString::number(clock.elapsed())));
        // These two errors mean that the time ran out, so they may not come early. The bound is 10
        // ms under the limit to leave room for timer rounding.
        if (error == ETIMEDOUT || error == NetworkLink::kNoNegotiation)
            QVERIFY(clock.elapsed() >= 590);
        if (kind == QLatin1String("other speed"))
            QCOMPARE(open.port.LastRefusedSettings(), unsigned(kLineSpeed));
    }

    void openGivesUpWhenAsked()
    {
        SilentHost silent;
        OpenPort open;
        int pumped = 0;
        // Answers true four times and false on the fifth call, which asks the open to stop. The
        // count of exactly 5 below shows that the pump is not called again after it said no.
        open.port.SetOpenPump([&] { return ++pumped < 5; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!open.Open(silent.Address()));
        QCOMPARE(open.port.LastOpenError(), int(ECANCELED));
        QCOMPARE(pumped, 5);
        QVERIFY(clock.elapsed() < 1000);
    }

    void serverThatGoesAwayIsALostDevice_data()
    {
        QTest::addColumn<QByteArray>("last");  // what the server sends before it closes, or keeps open after
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("error");
        QTest::addColumn<ProtocolBreak>("problem");
        using Kind = ProtocolBreak::Kind;

        // A plain close is no protocol error: the device is lost with error 0 and an empty break.
        QTest::newRow("closes") << QByteArray("bye") << true << 0 << ProtocolBreak{};
        // The value in the break is the byte found after 0xff, here 7. The 0x41 ahead of it is
        // ordinary data and must still be delivered.
        QTest::newRow("iac before data") << QByteArray::fromHex("41ff07") << false << int(EPROTO)
                                         << ProtocolBreak{Kind::NotACommand, 7};
        // The break names 512, fewer than the 600 bytes sent: the port gives up at its bound and
        // does not wait for an end that never comes.
        QTest::newRow("endless subnegotiation") << QByteArray::fromHex("fffa2c") + QByteArray(600, 'x') << false
                                                << int(EPROTO) << ProtocolBreak{Kind::SubnegotiationTooLong, 512};
        QTest::newRow("closes inside a subnegotiation") << QByteArray::fromHex("41fffa2c6500") << true << int(EPROTO)
                                                        << ProtocolBreak{Kind::ClosedInSubnegotiation};
        QTest::newRow("settings answer of the wrong size")
            << QByteArray::fromHex("fffa2c660102fff0") + "x" << false << int(EPROTO)
            << ProtocolBreak{Kind::SettingsAnswerSize, 0x66};
    }
    void serverThatGoesAwayIsALostDevice()
    {
        QFETCH(QByteArray, last);
        QFETCH(bool, closes);
        QFETCH(int, error);
        QFETCH(ProtocolBreak, problem);
        ScriptedServer scripted(Agreeing([&](ScriptedServer& server, int connection) {
            // Waiting for the command keeps `last` out of the opening, so the failure meets a port
            // that is already open.
            server.Read(connection, 2000);  // the drive's command
            ScriptedServer::Write(connection, last);
            if (!closes)
                server.Drain(connection);
        }));
        OpenPort open;
        // Atomic because the handler may run on another thread than the test's.
        std::atomic<int> lost{0};
        open.port.SetDeviceLostHandler([&] { ++lost; });
        QVERIFY(open.Open(scripted.Address()));
        open.Write("ULC\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(open.port.DeviceLost(), 5000);
        QCOMPARE(lost.load(), 1);
        QCOMPARE(open.port.LostError(), error);
        QCOMPARE(open.port.LostProblem(), problem);
        // Data that came ahead of the failure still reaches the receiver: "A" in the rows that
        // begin with 0x41, "bye" in the plain close. For the other rows the prefix is empty and
        // this checks nothing.
        QVERIFY(open.received.CopyFrom().startsWith(last.left(1) == "A" ? "A" : last.left(1) == "b" ? "bye" : ""));
        // Nothing more is taken to go out.
        open.Write("more");
        QVERIFY(!open.port.OutputPending());
    }

    // A server that floods requests and never reads the answers. An option
    // it offers over and over is refused once, and the port goes on; one it
    // takes back and offers again gets an answer each time, which wait to go
    // out until they pass their bound: the port is lost for that, and
    // nothing more goes out.
    void serverThatNeverReads_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<bool>("lost");
        QTest::newRow("offers unknown options") << QByteArray::fromHex("fffb18fffd1f") << false;
        QTest::newRow("takes BINARY back and offers it again") << QByteArray::fromHex("fffc00fffb00") << true;
    }
    void serverThatNeverReads()
    {
        QFETCH(QByteArray, requests);
        QFETCH(bool, lost);
        std::atomic<bool> flooded{false};
        std::atomic<bool> done{false};
        QByteArray answered;  // what the server read once its flood was over, written before `done`
        ScriptedServer scripted(Agreeing([&](ScriptedServer& server, int connection) {
            server.Flood(connection, requests.repeated(10000), false, lost ? 0 : 16 << 20);
            flooded = true;
            QByteArray bytes;
            // Ends once the command has arrived, tested first so that no further read is waited
            // for, or when a read brings nothing, as after the port has closed.
            for (QByteArray more; !bytes.endsWith("ULC\r\n") && !(more = server.Read(connection, 5000)).isEmpty();)
                bytes += more;
            // Must come before `done` is set: `answered` has no lock, and the test thread reads it
            // after seeing the flag.
            answered = bytes;
            done = true;
        }));
        OpenPort open;
        QVERIFY(open.Open(scripted.Address()));
        if (!lost) {
            // The command waits for the end of the flood, after which the server starts to read.
            QTRY_VERIFY_WITH_TIMEOUT(flooded.load(), 30000);
            QVERIFY(!open.port.DeviceLost());
            open.Write("ULC\r\n");
            QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
            // One three-byte refusal for each of the two options, though the flood repeated both
            // offers thousands of times, then the command unharmed.
            QCOMPARE(answered.toHex(), QByteArray("fffe18fffc1f") + QByteArray("ULC\r\n").toHex());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(open.port.DeviceLost(), 30000);
        QCOMPARE(open.port.LostError(), int(EPROTO));
        QCOMPARE(open.port.LostProblem().kind, ProtocolBreak::Kind::OutputNotRead);
        // An answer is three bytes long. The value is the output waiting when the port gave up:
        // still within the bound, but one more answer would have passed it.
        QVERIFY(open.port.LostProblem().value + 3 > TelnetStream::kMostOutput);
        QVERIFY(open.port.LostProblem().value <= TelnetStream::kMostOutput);
        open.Write("ULC\r\n");
        // Closing ends the connection, so the server's reads run dry and `done` gets set.
        open.port.Close();
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), 10000);
        // Answers, in order, and nothing after them.
        QVERIFY(answered.size() > 0);
        // The pattern is repeated until it is longer than what was read: 8 bytes give 8 / 6 + 1 =
        // 2 rounds, 12 bytes. A prefix is enough, since the output may be cut off inside an
        // answer, while any byte of the command would break the match.
        QVERIFY(QByteArray::fromHex("fffe00fffd00").repeated(answered.size() / 6 + 1).startsWith(answered));
    }

    void serverKilledIsALostDevice()
    {
        PtyPeer peer;
        Ser2net server({peer.SlavePath()});
        OpenPort open;
        QVERIFY(open.Open(server.Rfc2217Address(0)));
        server.Kill();
        QTRY_VERIFY_WITH_TIMEOUT(open.port.DeviceLost(), 5000);
        QVERIFY(server.Start());
        // The same port object is opened again after its loss, with no Close in between, and must
        // carry data as a new one would.
        QVERIFY(open.Open(server.Rfc2217Address(0)));
        open.Write("again");
        QVERIFY(peer.WaitForReceived(5, 5000));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestNetworkPort)
#include "tst_network_port.moc"
