/*
 * Drives the telnet codec and the COM-PORT settings dialogue with hand-written byte strings, with
 * no socket or thread, and also checks the parsing of network addresses. Most stream tests build a
 * client with ClientStream, hand it server bytes through Feed and compare the data,
 * subnegotiations and answers that come out. The settings tests bypass the stream: they call Ask,
 * which makes requests with their framing, and Take, which gets answers already stripped of it.
 * Start comes before Feed wherever the client's own opening requests matter, because an answer
 * depends on what this side has already asked for.
 */
#include "serial/ComPortControl.h"
#include "serial/LineSettings.h"
#include "serial/NetworkAddress.h"
#include "serial/TelnetStream.h"

#include <QtTest>

using namespace telnet;

// Lets a ProtocolBreak travel through a test table: addColumn and QFETCH carry their values as
// QVariant.
Q_DECLARE_METATYPE(ProtocolBreak)

// How QCOMPARE shows a break.
static char* toString(const ProtocolBreak& problem)
{
    // The string is a temporary that dies with this statement, so the text is copied. QCOMPARE
    // frees the copy with delete[], which matches qstrdup.
    return qstrdup(ProtocolBreakTrace(problem).c_str());
}

namespace {

// Copies the bytes, so the result stays valid when the stream's buffer changes afterwards. An
// empty vector gives an array that compares equal to any other empty one.
QByteArray Bytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Converts each char to an unsigned byte on the way, so 0xff arrives as 255 even where char is
// signed.
std::vector<std::uint8_t> Vector(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The first list holds what this side offers to do itself, the second what it asks of the server.
// Hence Start sends WILL for all three options but DO only for the first two: the COM-PORT option
// is offered by the client alone.
TelnetStream ClientStream()
{
    return TelnetStream({kBinary, kSuppressGoAhead, kComPortOption}, {kBinary, kSuppressGoAhead});
}

// What one Feed call got out of the stream. `kept` turns false as soon as one piece is not
// accepted and stays so.
struct Taken {
    QByteArray data;
    QList<QByteArray> subnegotiations;  // option byte, then the bytes
    QByteArray answers;
    bool kept = true;
};

// Feeds the bytes in pieces of `piece` bytes: how a stream is cut must not matter.
Taken Feed(TelnetStream& stream, const QByteArray& bytes, qsizetype piece)
{
    // `data` and `subs` live across all pieces, so a sequence cut in two still ends up as one
    // result. `piece` must be above 0, or the loop would not advance.
    Taken taken;
    std::vector<std::uint8_t> data;
    std::vector<TelnetStream::Subnegotiation> subs;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const QByteArray part = bytes.mid(at, piece);
        // Receive stands before the && so that it is still called after an earlier piece failed.
        // The tests of broken streams need this to show that later bytes add no data.
        taken.kept = stream.Receive(reinterpret_cast<const std::uint8_t*>(part.constData()), std::size_t(part.size()),
                                    data, subs) && taken.kept;
    }
    taken.data = Bytes(data);
    for (const TelnetStream::Subnegotiation& sub : subs)
        taken.subnegotiations << char(sub.option) + Bytes(sub.bytes);
    // Takes all that waits to go out, the opening requests of Start included if they were not sent
    // before. A test that compares `answers` must therefore empty the output first.
    taken.answers = Bytes(stream.Output());
    stream.Sent(stream.Output().size());
    return taken;
}

}  // namespace

// Qt Test runs each private slot as a test, and calls the slot of the same name ending in _data
// first to fill its table. The test then runs once per row, and the values of a row must follow
// the order and types of its columns.
class TestTelnetStream : public QObject {
    Q_OBJECT

private slots:
    void readsAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("written");  // as Text() writes it back
        QTest::addColumn<QString>("host");

        QTest::newRow("rfc2217") << "rfc2217://10.0.0.7:4001" << true << "rfc2217://10.0.0.7:4001" << "10.0.0.7";
        QTest::newRow("raw tcp") << "tcp://station-3.plant:7000" << true << "tcp://station-3.plant:7000" << "station-3.plant";
        // The scheme is written back in lower case while the host keeps its capitals.
        QTest::newRow("upper-case scheme") << "RFC2217://Host:1" << true << "rfc2217://Host:1" << "Host";
        // The blanks around are dropped, and 65535 is the highest port taken; the rows below
        // refuse 0 and 65536.
        QTest::newRow("blanks around") << "  tcp://h:65535 " << true << "tcp://h:65535" << "h";
        QTest::newRow("ipv6") << "rfc2217://[::1]:4001" << true << "rfc2217://[::1]:4001" << "::1";
        // Without brackets it is open where the IPv6 address ends and the port begins, so the text
        // is refused.
        QTest::newRow("ipv6 unbracketed") << "rfc2217://::1:4001" << false << "" << "";
        QTest::newRow("port 0") << "tcp://h:0" << false << "" << "";
        QTest::newRow("port too high") << "tcp://h:65536" << false << "" << "";
        QTest::newRow("no port") << "tcp://h" << false << "" << "";
        QTest::newRow("path after") << "rfc2217://h:1/x" << false << "" << "";
        QTest::newRow("query after") << "rfc2217://h:1?logging=debug" << false << "" << "";
        QTest::newRow("user before") << "rfc2217://me@h:1" << false << "" << "";
        QTest::newRow("other scheme") << "telnet://h:23" << false << "" << "";
        QTest::newRow("blank in host") << "tcp://a b:1" << false << "" << "";
        QTest::newRow("empty host") << "tcp://:1" << false << "" << "";
        QTest::newRow("line feed in host") << "tcp://a\nb:1" << false << "" << "";
    }
    void readsAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, written);
        QFETCH(QString, host);
        // Only the unbracketed IPv6 row contains "::1:", so it alone depends on the first half:
        // such a text must look like an address even though it does not parse. The bracketed row
        // has "::1]" instead.
        QVERIFY(LooksLikeNetworkAddress(text) || text.contains(QLatin1String("::1:")) == false);
        const std::optional<NetworkAddress> address = ParseNetworkAddress(text);
        QCOMPARE(address.has_value(), valid);
        if (valid) {
            QCOMPARE(address->Text(), written);
            QCOMPARE(address->host, host);
            // What Text() writes must parse back to an equal address, so that a stored address
            // keeps its meaning.
            QCOMPARE(ParseNetworkAddress(address->Text()), address);
        }
    }

    void pathsAreNoAddresses()
    {
        // The last path holds a complete address, but not at its start: a scheme counts only at
        // the front of the text.
        for (const char* path : {"/dev/ttyUSB0", "ttyS0", "./rfc2217:/x", "/tmp/tcp://x:1"})
            QVERIFY2(!LooksLikeNetworkAddress(QString::fromLatin1(path)), path);
    }

    // What ser2net sends on a new connection, and what the client answers:
    // ECHO refused, the rest taken as this side asked for it.
    void answersTheServersRequests_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<bool>("comPort");
        QTest::addColumn<bool>("binary");

        // Of the seven requests only WILL ECHO (fffb01) calls for an answer, DONT ECHO (fffe01).
        // The DONT ECHO from the server asks for what already holds, and the others reply to
        // requests Start has sent, so answering them could set off a loop.
        QTest::newRow("ser2net") << QByteArray::fromHex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c") << QByteArray::fromHex("fffe01")
                                 << true << true;
        QTest::newRow("com port refused") << QByteArray::fromHex("fffe2cfffb00fffd00") << QByteArray() << false << true;
        QTest::newRow("binary refused") << QByteArray::fromHex("fffd2cfffc00fffe00") << QByteArray() << true << false;
        // A DO is refused with WONT (fffd18 gives fffc18) and a WILL with DONT (fffb1f gives
        // fffe1f).
        QTest::newRow("unknown options refused")
            << QByteArray::fromHex("fffd18fffb1f") << QByteArray::fromHex("fffc18fffe1f") << false << false;
        QTest::newRow("repeated requests answered once")
            << QByteArray::fromHex("fffd2cfffd2cfffb00fffb00") << QByteArray() << true << true;
        // Each direction is refused once: the first WILL gives fffe18, the first DO fffc18. Even
        // the WONT in the middle does not make the next WILL count as a new offer.
        QTest::newRow("an unknown option refused once however often offered")
            << QByteArray::fromHex("fffb18fffd18fffb18fffd18fffc18fffb18fffd18fffb18")
            << QByteArray::fromHex("fffe18fffc18") << false << false;
        // WILL and DO BINARY reply to the opening and get no answer; the WONT after them changes
        // an agreed state and must be confirmed with DONT.
        QTest::newRow("an agreed option withdrawn")
            << QByteArray::fromHex("fffb00fffd00fffc00") << QByteArray::fromHex("fffe00") << false << false;
    }
    void answersTheServersRequests()
    {
        QFETCH(QByteArray, server);
        QFETCH(QByteArray, answers);
        QFETCH(bool, comPort);
        QFETCH(bool, binary);
        // Once byte by byte and once in one piece. Each round needs a fresh stream, since agreed
        // options would change the answers.
        for (qsizetype piece : {qsizetype(1), server.size()}) {
            TelnetStream stream = ClientStream();
            stream.Start();
            // In order: WILL and DO BINARY, WILL and DO SUPPRESS-GO-AHEAD, WILL COM-PORT. It is
            // then marked as sent, so that Feed returns the answers alone.
            QCOMPARE(Bytes(stream.Output()), QByteArray::fromHex("fffb00fffd00fffb03fffd03fffb2c"));
            stream.Sent(stream.Output().size());
            const Taken taken = Feed(stream, server, piece);
            QVERIFY(taken.kept);
            QCOMPARE(taken.answers, answers);
            QVERIFY(taken.data.isEmpty());
            QCOMPARE(stream.LocalEnabled(kComPortOption), comPort);
            QCOMPARE(stream.RemoteEnabled(kBinary), binary);
            // The offer of COM-PORT stays pending until the server replies with DO (fffd2c) or
            // DONT (fffe2c); being refused also ends the wait.
            QCOMPARE(stream.LocalPending(kComPortOption), !server.contains("\xff\xfd\x2c") && !server.contains("\xff\xfe\x2c"));
        }
    }

    void partsDataFromCommands_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<QByteArray>>("subnegotiations");

        QTest::newRow("plain") << QByteArray("PN1=00100\r\n") << QByteArray("PN1=00100\r\n") << QList<QByteArray>{};
        QTest::newRow("doubled iac") << QByteArray::fromHex("41ffff42ffff") << QByteArray::fromHex("41ff42ff")
                                     << QList<QByteArray>{};
        // The command byte 0x65 is 101, the answer to command 1, and 0x9600 is 38400 baud. The
        // data on both sides must join up as "AB", with nothing of the answer between.
        QTest::newRow("settings answer between data")
            << QByteArray::fromHex("41fffa2c6500009600fff042") << QByteArray("AB")
            << QList<QByteArray>{QByteArray::fromHex("2c6500009600")};
        // The run ff ff ff f0 is read from the left: the first two bytes are one 0xff of the
        // value, the last two end the subnegotiation.
        QTest::newRow("iac in a subnegotiation")
            << QByteArray::fromHex("fffa2c65000000fffffff0") << QByteArray() << QList<QByteArray>{QByteArray::fromHex("2c65000000ff")};
        // NOP (f1), GA (f9) and an SE (f0) with no subnegotiation open are skipped without
        // breaking the stream.
        QTest::newRow("commands that carry nothing") << QByteArray::fromHex("41fff1fff9fff042") << QByteArray("AB")
                                                     << QList<QByteArray>{};
        QTest::newRow("nul after cr is data in binary") << QByteArray::fromHex("fffb000d00") << QByteArray::fromHex("0d00")
                                                        << QList<QByteArray>{};
    }
    void partsDataFromCommands()
    {
        QFETCH(QByteArray, server);
        QFETCH(QByteArray, data);
        QFETCH(QList<QByteArray>, subnegotiations);
        // Pieces of 1, 2 and 3 bytes put the cuts at different places within the sequences, so the
        // parser's state must survive from one Receive to the next.
        for (qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), server.size()}) {
            TelnetStream stream = ClientStream();
            stream.Start();
            const Taken taken = Feed(stream, server, piece);
            QVERIFY(taken.kept);
            QCOMPARE(taken.data, data);
            QCOMPARE(taken.subnegotiations, subnegotiations);
        }
    }

    // BINARY is not agreed here, as Start was not called and the server offers nothing. CR NUL
    // then stands for a lone CR, while CR LF stays as it is: 0d 00 becomes 0d, 0d 0a remains.
    // Feeding single bytes parts the CR from the byte that decides.
    void undoesCrNulWithoutBinary()
    {
        TelnetStream stream = ClientStream();
        QCOMPARE(Feed(stream, QByteArray::fromHex("410d00420d0a"), 1).data, QByteArray::fromHex("410d420d0a"));
    }

    void breaksOnWhatTheProtocolDoesNotHave_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QByteArray>("dataBefore");
        QTest::addColumn<ProtocolBreak>("problem");
        using Kind = ProtocolBreak::Kind;

        QTest::newRow("iac before data") << QByteArray::fromHex("4142ff4343") << QByteArray("AB")
                                         << ProtocolBreak{Kind::NotACommand, 0x43};
        QTest::newRow("iac inside subnegotiation") << QByteArray::fromHex("fffa2c6541ff42fff0") << QByteArray()
                                                   << ProtocolBreak{Kind::CommandInSubnegotiation, 0x42};
        QTest::newRow("subnegotiation inside subnegotiation")
            << QByteArray::fromHex("fffa2c65fffa2cfff0") << QByteArray()
            << ProtocolBreak{Kind::CommandInSubnegotiation, 0xfa};
        QTest::newRow("subnegotiation without option")
            << QByteArray::fromHex("fffafff0") << QByteArray() << ProtocolBreak{Kind::SubnegotiationWithoutOption};
        // One byte more than the bound, with no end in sight, must break the stream, or a server
        // could make the buffer grow without limit. The problem carries the bound as its detail.
        QTest::newRow("endless subnegotiation")
            << QByteArray::fromHex("fffa2c") + QByteArray(TelnetStream::kLongestSubnegotiation + 1, 'x') << QByteArray()
            << ProtocolBreak{Kind::SubnegotiationTooLong, unsigned(TelnetStream::kLongestSubnegotiation)};
    }
    void breaksOnWhatTheProtocolDoesNotHave()
    {
        QFETCH(QByteArray, server);
        QFETCH(QByteArray, dataBefore);
        QFETCH(ProtocolBreak, problem);
        TelnetStream stream = ClientStream();
        stream.Start();
        // The text "after" must show up nowhere in the data, and since the bytes go in one at a
        // time, Receive is called again many times after the break.
        const Taken taken = Feed(stream, server + QByteArray("after"), 1);
        QVERIFY(!taken.kept);
        QVERIFY(stream.Broken());
        QCOMPARE(stream.Problem(), problem);
        QCOMPARE(taken.data, dataBefore);  // nothing is taken once it broke
    }

    // Answers wait until they are sent: a server that sends requests and
    // never reads the answers breaks the stream once they pass the bound,
    // and nothing more is queued; one that reads never does.
    void boundsWhatWaitsToGoOut_data()
    {
        QTest::addColumn<bool>("serverReads");
        QTest::newRow("server never reads") << false;
        QTest::newRow("server reads") << true;
    }
    void boundsWhatWaitsToGoOut()
    {
        QFETCH(bool, serverReads);
        TelnetStream stream = ClientStream();
        stream.Start();
        const QByteArray settings = QByteArray::fromHex("fffa2c0100002580fff0");
        const auto queueSettings = [&] {
            return stream.Queue(reinterpret_cast<const std::uint8_t*>(settings.constData()),
                                std::size_t(settings.size()));
        };
        // The settings are queued behind the opening requests, before the server has answered at
        // all. The check of the queue's start further down relies on this order.
        QVERIFY(queueSettings());
        // BINARY taken, withdrawn and offered again: an answer to each.
        const QByteArray flipping = QByteArray::fromHex("fffc00fffb00").repeated(1000);
        // One round of 1000 flips calls for up to 6000 bytes of answers, so 20 unread rounds come
        // to about 120,000. kMostOutput must be below that for the unread case to break within the
        // loop.
        std::vector<std::uint8_t> data;
        std::vector<TelnetStream::Subnegotiation> subs;
        bool kept = true;
        for (int i = 0; i < 20 && kept; ++i) {
            kept = stream.Receive(reinterpret_cast<const std::uint8_t*>(flipping.constData()),
                                  std::size_t(flipping.size()), data, subs);
            QVERIFY(stream.Output().size() <= TelnetStream::kMostOutput);
            if (serverReads) {
                // The last flip is WONT, then WILL, so the newest answers are DONT and DO BINARY.
                // This shows that answers still come in every round once the earlier ones are
                // sent.
                QCOMPARE(Bytes(stream.Output()).right(6), QByteArray::fromHex("fffe00fffd00"));
                stream.Sent(stream.Output().size());
            }
        }
        QCOMPARE(kept, serverReads);
        if (serverReads)
            return;
        const std::size_t waiting = stream.Output().size();
        // An answer takes three bytes, so the stream broke only when the next one no longer
        // fitted.
        QVERIFY(waiting + 3 > TelnetStream::kMostOutput);
        // The extra parentheses keep the commas within the braces from splitting the macro's
        // arguments.
        QCOMPARE(stream.Problem(), (ProtocolBreak{ProtocolBreak::Kind::OutputNotRead, unsigned(waiting)}));
        // What waited is still the queue's to send, in order, with nothing after it.
        QVERIFY(Bytes(stream.Output()).startsWith(QByteArray::fromHex("fffb00fffd00fffb03fffd03fffb2c") + settings));
        QVERIFY(!queueSettings());
        QCOMPARE(stream.Output().size(), waiting);
    }

    void codesDataForTheServer_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("coded");

        // In binary only 0xff changes, to ff ff. Otherwise a CR without LF gets a NUL, also as the
        // last byte of the data: 0d 41 0d 0a 0d becomes 0d 00 41 0d 0a 0d 00.
        QTest::newRow("binary") << true << QByteArray::fromHex("ff0d410d0aff") << QByteArray::fromHex("ffff0d410d0affff");
        QTest::newRow("not binary") << false << QByteArray::fromHex("0d410d0a0d") << QByteArray::fromHex("0d00410d0a0d00");
    }
    void codesDataForTheServer()
    {
        QFETCH(bool, binary);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, coded);
        TelnetStream stream = ClientStream();
        stream.Start();
        // DO BINARY from the server settles the direction this side sends in. WILL BINARY would
        // settle only the other one.
        if (binary)
            Feed(stream, QByteArray::fromHex("fffd00"), 1);
        std::vector<std::uint8_t> out;
        stream.Encode(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()), out);
        QCOMPARE(Bytes(out), coded);
    }

    void asksForTheLineSettings()
    {
        ComPortSettings settings;
        // Each setting becomes a request of its own: speed as four bytes, high byte first, then
        // data bits 7, 'E' as 3, and two stop bits. Flow control, DTR and RTS share command 5,
        // with the values 2, 8 and 0x0b.
        const QByteArray asked = Bytes(settings.Ask({38400, 'E', 7, 2, 1}, true));
        QCOMPARE(asked, QByteArray::fromHex("fffa2c0100009600fff0"
                                            "fffa2c0207fff0"
                                            "fffa2c0303fff0"
                                            "fffa2c0402fff0"
                                            "fffa2c0502fff0"
                                            "fffa2c0508fff0"
                                            "fffa2c050bfff0"));
        // The hardware handshake leaves RTS to itself.
        QVERIFY(!Bytes(ComPortSettings().Ask({9600, 'N', 8, 1, 2}, true)).contains(QByteArray::fromHex("2c050b")));
    }

    void takesTheServersAnswers_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<unsigned>("waiting");
        QTest::addColumn<unsigned>("refused");

        // An answer's command is the request's plus 100, so 0x65 to 0x69 answer commands 1 to 5.
        // The values are those asked for below, hence none counts as refused.
        const QList<QByteArray> all{QByteArray::fromHex("6500009600"), QByteArray::fromHex("6607"), QByteArray::fromHex("6703"),
                                    QByteArray::fromHex("6802"), QByteArray::fromHex("6902")};
        QTest::newRow("all but the modem lines (ser2net on a pseudo-terminal)")
            << all << unsigned(kLineDtr | kLineRts) << 0u;
        QTest::newRow("everything") << all + QList<QByteArray>{QByteArray::fromHex("6908"), QByteArray::fromHex("690b")} << 0u
                                    << 0u;
        // 0x2580 is 9600, while 38400 was asked for: the speed is answered, so it leaves the
        // waiting set, but it counts as refused.
        QTest::newRow("another speed in force")
            << QList<QByteArray>{QByteArray::fromHex("6500002580")} << unsigned(kLineDataBits | kLineParity | kLineStopBits |
                                                                                 kLineFlowControl | kLineDtr | kLineRts)
            << unsigned(kLineSpeed);
        // 9 and 0x0c report the lines as off where 8 and 0x0b asked for on. Both come under
        // command 5 like flow control, which goes on waiting: the value tells which item is meant.
        QTest::newRow("dtr off, rts off")
            << QList<QByteArray>{QByteArray::fromHex("6909"), QByteArray::fromHex("690c")}
            << unsigned(kLineSpeed | kLineDataBits | kLineParity | kLineStopBits | kLineFlowControl)
            << unsigned(kLineDtr | kLineRts);
        // These commands answer none of the requests, so Take accepts them and both sets stay as
        // they were.
        QTest::newRow("notifications say nothing")
            << QList<QByteArray>{QByteArray::fromHex("6b00"), QByteArray::fromHex("6a60"), QByteArray::fromHex("6c"),
                                 QByteArray::fromHex("64")}
            << unsigned(kLineSpeed | kLineDataBits | kLineParity | kLineStopBits | kLineFlowControl | kLineDtr | kLineRts)
            << 0u;
    }
    void takesTheServersAnswers()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(unsigned, waiting);
        QFETCH(unsigned, refused);
        ComPortSettings settings;
        // Ask must come first: it sets what is waiting and the values the answers are compared
        // with.
        settings.Ask({38400, 'E', 7, 2, 1}, true);
        for (const QByteArray& answer : answers)
            QVERIFY(settings.Take(Vector(answer)));
        QCOMPARE(settings.Waiting(), waiting);
        QCOMPARE(settings.Refused(), refused);
    }

    void refusesAnswersOfTheWrongSize()
    {
        // A speed needs exactly four value bytes, the other settings exactly one. The cases are
        // two and five bytes for the speed, then none, two and none. Each gets fresh settings, so
        // one bad answer cannot influence the next.
        for (const char* answer : {"650000", "650000000000", "66", "670101", "69"}) {
            ComPortSettings settings;
            settings.Ask({9600, 'N', 8, 1, 0}, false);
            QVERIFY2(!settings.Take(Vector(QByteArray::fromHex(answer))), answer);
        }
    }
};

// The tests run without a GUI application, so no display is needed. The .moc file is included
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestTelnetStream)
#include "tst_telnet_stream.moc"
