/*
 * Tests a Modbus master and what is built on it: value formats, row limits, bus scan, polling
 * worker, CSV log and saved setups. The master talks to a virtual drive's slave, a scripted device
 * on a pseudo-terminal, a libmodbus TCP server, or the drive through ser2net, and results are
 * checked from the other end where it can be asked. Serial and network ports go by COM number
 * through the process-wide PortMap::Current(), which a test must set before it opens a link. The
 * polling tests close their own master first, because the worker opens the same port itself.
 */
#include "core/Crc16Modbus.h"
#include "core/OpenFailure.h"
#include "modbus/BusScan.h"
#include "modbus/ModbusMaster.h"
#include "modbus/PollLog.h"
#include "modbus/PollSetup.h"
#include "modbus/PollTable.h"
#include "modbus/PollWorker.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "Ser2net.h"
#include "VirtualDrive.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Words = std::vector<std::uint16_t>;

// A master on the drive's terminal as COM1.
struct OnTheDrive {
    // Declared ahead of the master, so the terminal exists before the master opens it and is still
    // there when the master is destroyed.
    VirtualDrive drive;
    ModbusMaster master;

    // `arguments` go after --modbus on the drive's command line, and `responseMs` is how long the
    // master waits for an answer. The QCOMPARE returns from this constructor only: a failed open
    // is recorded, but the test body still runs.
    explicit OnTheDrive(const QStringList& arguments, int responseMs = 500)
        : drive(QStringList{QStringLiteral("--modbus")} + arguments)
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + drive.LinkPath(), {}, nullptr);
        ModbusLink link;
        link.baud = 38400;
        link.responseMs = responseMs;
        QCOMPARE(master.Open(link), 0);
    }
    // The slave's own values, as it answers "show".
    QString Show(const QString& what)
    {
        // Returned as it comes, with the leading "ok", so tests compare texts such as "ok 7 8 9
        // 10".
        QString answer;
        drive.Command(QStringLiteral("show ") + what, &answer);
        return answer;
    }
};

// The frame with its CRC, low byte first.
QByteArray WithCrc(QByteArray frame)
{
    // For 01 03 00 00 00 01 the CRC is 0x0A84, so 84 0A is appended and six bytes become eight.
    // The frame is passed by value, which leaves the caller's bytes as they were.
    const std::uint16_t crc = Crc16Modbus(reinterpret_cast<const std::uint8_t*>(frame.constData()), std::size_t(frame.size()));
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

// A device of the test's own on a pseudo-terminal as COM1, and a master on
// it: the first request, once `length` bytes of it have come, gets `answer`.
struct OneAnswer {
    PtyPeer peer;
    ModbusMaster master;

    OneAnswer(qsizetype length, const QByteArray& answer)
    {
        // The responder is set before the master opens, so it is in place for the first byte.
        // `request` and `answered` live in the mutable lambda and keep their values from one piece
        // to the next.
        peer.SetResponder([this, length, answer, request = QByteArray(), answered = false](const QByteArray& piece) mutable {
            request += piece;
            // A request may arrive in several pieces, so nothing is sent until `length` bytes are
            // together. After the one answer later bytes are still collected, but get no reply.
            if (answered || request.size() < length)
                return QByteArray();
            answered = true;
            return answer;
        });
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        ModbusLink link;
        link.responseMs = 300;
        QCOMPARE(master.Open(link), 0);
    }
};

// libmodbus as a Modbus TCP server on a loopback port of its own, serving one
// connection after another on a thread, looking every 50 ms whether to end;
// its 16 holding registers are read and set under a lock, which the server
// holds while it answers.
class TcpSlave {
public:
    // Service "0" lets the system choose a free port, so test runs side by side do not collide.
    // The mapping has no coils, no discrete inputs and no input registers, only 16 holding
    // registers at addresses 0 to 15.
    TcpSlave() : m_context(modbus_new_tcp_pi("127.0.0.1", "0")), m_map(modbus_mapping_new(0, 0, 16, 0))
    {
        m_listener = m_context ? modbus_tcp_pi_listen(m_context, 1) : -1;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // The limit is 0 s and 50,000 µs. Without it modbus_receive() would wait for the next
        // request with no end, and the thread would not get to look at m_stop.
        if (m_listener >= 0)
            modbus_set_indication_timeout(m_context, 0, 50'000);
        // Asks the socket which port the system chose. If any step before this failed, m_port
        // stays 0 and no thread is started.
        if (m_listener >= 0 && m_map && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        if (m_port > 0)
            m_thread = std::thread(&TcpSlave::Serve, this);
    }
    // The order matters. m_stop ends the loops, and shutting the listener down wakes a thread
    // blocked in accept. Only after the join are the descriptor closed and the mapping and context
    // freed, since the thread uses all three until it returns.
    ~TcpSlave()
    {
        m_stop = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
        modbus_mapping_free(m_map);
        modbus_free(m_context);
    }
    // 0 when the server did not start.
    int Port() const { return m_port; }
    // Returns a copy taken under the lock. There is no range check: `address` + `count` must not
    // exceed 16.
    std::vector<std::uint16_t> Registers(int address, int count)
    {
        const std::lock_guard guard(m_lock);
        return {m_map->tab_registers + address, m_map->tab_registers + address + count};
    }
    void Set(int address, std::uint16_t value)
    {
        const std::lock_guard guard(m_lock);
        m_map->tab_registers[address] = value;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            // The accept call takes the descriptor by pointer. It gets a copy, so this thread does
            // not write m_listener while the destructor may be reading it.
            int listener = m_listener;
            // Also stores the connection in the context, where modbus_receive() and modbus_reply()
            // find it. Once the listener is shut down the call fails, and the thread returns.
            const int connection = modbus_tcp_pi_accept(m_context, &listener);
            if (connection < 0)
                return;
            std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
            while (!m_stop) {
                const int length = modbus_receive(m_context, request);
                // No request within 50 ms is no error: the loop goes round to look at m_stop. Any
                // other failure, such as the client closing, ends this connection and the next one
                // is accepted.
                if (length < 0 && errno == ETIMEDOUT)
                    continue;
                if (length < 0)
                    break;
                // Locked only for the answer, not while waiting for a request, so Registers() and
                // Set() are not held up by an idle connection.
                const std::lock_guard guard(m_lock);
                if (length > 0)
                    modbus_reply(m_context, request, length, m_map);
            }
            ::close(connection);
        }
    }

    modbus_t* m_context;
    modbus_mapping_t* m_map;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the destructor sets it on one thread while Serve() reads it on another.
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::thread m_thread;
};

}  // namespace

// QTest::addColumn and QFETCH need a registered metatype for each column type; the tables below
// have columns of both.
Q_DECLARE_METATYPE(ValueFormat)
Q_DECLARE_METATYPE(Words)

class TestModbusMaster : public QObject {
    Q_OBJECT

private slots:
    // Each 32-bit format against values whose bytes are known: 0x12345678 is
    // A=12 B=34 C=56 D=78, and 1.5f is 0x3FC00000.
    void formats_data()
    {
        QTest::addColumn<ValueFormat>("format");
        QTest::addColumn<Words>("registers");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsigned") << ValueFormat::Unsigned << Words{65535} << "65535";
        QTest::newRow("signed") << ValueFormat::Signed << Words{0xFFFE} << "-2";
        QTest::newRow("hex") << ValueFormat::Hex << Words{0x1A2B} << "0x1A2B";
        QTest::newRow("binary") << ValueFormat::Binary << Words{5} << "0000000000000101";
        QTest::newRow("int32 abcd") << ValueFormat::Int32Abcd << Words{0x1234, 0x5678} << "305419896";
        // The letters give the order in which the bytes arrive. CDAB puts the low word first:
        // 0x5678 then 0x1234.
        QTest::newRow("int32 cdab") << ValueFormat::Int32Cdab << Words{0x5678, 0x1234} << "305419896";
        // BADC keeps the order of the words and swaps the bytes inside each, so 0x1234 arrives as
        // 0x3412. DCBA does both.
        QTest::newRow("int32 badc") << ValueFormat::Int32Badc << Words{0x3412, 0x7856} << "305419896";
        QTest::newRow("int32 dcba") << ValueFormat::Int32Dcba << Words{0x7856, 0x3412} << "305419896";
        QTest::newRow("int32 negative") << ValueFormat::Int32Abcd << Words{0xFFFF, 0xFFFE} << "-2";
        QTest::newRow("float abcd") << ValueFormat::FloatAbcd << Words{0x3FC0, 0x0000} << "1.5";
        QTest::newRow("float cdab") << ValueFormat::FloatCdab << Words{0x0000, 0x3FC0} << "1.5";
        QTest::newRow("float badc") << ValueFormat::FloatBadc << Words{0xC03F, 0x0000} << "1.5";
        QTest::newRow("float dcba") << ValueFormat::FloatDcba << Words{0x0000, 0xC03F} << "1.5";
        // 0x4048F5C3 is the float nearest to 3.14, though not equal to it. The text must be the
        // shortest that reads back as the same float, not 3.1400001.
        QTest::newRow("float shortest") << ValueFormat::FloatAbcd << Words{0x4048, 0xF5C3} << "3.14";
    }
    void formats()
    {
        QFETCH(ValueFormat, format);
        QFETCH(Words, registers);
        QFETCH(QString, text);
        QCOMPARE(ValueText(format, registers), text);
        QString why;
        // The way back must give the same registers, so a value that is shown can be written again
        // without change. FormatName and FormatNamed must undo each other likewise.
        QCOMPARE(ValueRegisters(format, text, &why), std::optional<Words>(registers));
        QCOMPARE(FormatNamed(FormatName(format)), std::optional<ValueFormat>(format));
    }

    void valuesThatDoNotFit_data()
    {
        QTest::addColumn<ValueFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsigned negative") << ValueFormat::Unsigned << "-1";
        QTest::newRow("unsigned too big") << ValueFormat::Unsigned << "65536";
        QTest::newRow("signed too small") << ValueFormat::Signed << "-32769";
        QTest::newRow("hex five digits") << ValueFormat::Hex << "0x12345";
        QTest::newRow("hex not hex") << ValueFormat::Hex << "0xG";
        QTest::newRow("binary a 2") << ValueFormat::Binary << "102";
        // One more than 2147483647, the largest signed 32-bit value. The word order plays no part
        // in the range.
        QTest::newRow("int32 too big") << ValueFormat::Int32Cdab << "2147483648";
        QTest::newRow("float word") << ValueFormat::FloatAbcd << "pi";
        // The largest float is about 3.4e38, so this must be refused, not turned into infinity.
        QTest::newRow("float too big") << ValueFormat::FloatAbcd << "1e39";
        // Only the bare number is accepted: a leading blank or plus sign is refused, although many
        // number parsers let them pass.
        QTest::newRow("blank") << ValueFormat::Unsigned << " 1";
        QTest::newRow("plus") << ValueFormat::Signed << "+1";
        QTest::newRow("empty") << ValueFormat::Unsigned << "";
    }
    void valuesThatDoNotFit()
    {
        QFETCH(ValueFormat, format);
        QFETCH(QString, text);
        QString why;
        QVERIFY(!ValueRegisters(format, text, &why));
        // The reason has to quote the refused text, so the user can see which entry it is about.
        QVERIFY(why.contains(text));
    }

    void rowsRefused_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<ValueFormat>("format");
        QTest::addColumn<bool>("refused");
        QTest::newRow("id 0") << 0 << 3 << 0 << 1 << ValueFormat::Unsigned << true;
        QTest::newRow("id 248") << 248 << 3 << 0 << 1 << ValueFormat::Unsigned << true;
        QTest::newRow("id 247") << 247 << 3 << 0 << 1 << ValueFormat::Unsigned << false;
        QTest::newRow("function 5") << 1 << 5 << 0 << 1 << ValueFormat::Unsigned << true;
        QTest::newRow("address 65536") << 1 << 3 << 65536 << 1 << ValueFormat::Unsigned << true;
        QTest::newRow("last register") << 1 << 4 << 65535 << 1 << ValueFormat::Unsigned << false;
        // 65535 + 2 is 65537, past the 65536 addresses there are. The address and the count are
        // each in range; only their sum is not.
        QTest::newRow("past the last") << 1 << 4 << 65535 << 2 << ValueFormat::Unsigned << true;
        QTest::newRow("125 registers") << 1 << 3 << 0 << 125 << ValueFormat::Unsigned << false;
        QTest::newRow("126 registers") << 1 << 3 << 0 << 126 << ValueFormat::Unsigned << true;
        QTest::newRow("2000 coils") << 1 << 1 << 0 << 2000 << ValueFormat::Unsigned << false;
        QTest::newRow("2001 inputs") << 1 << 2 << 0 << 2001 << ValueFormat::Unsigned << true;
        QTest::newRow("none") << 1 << 3 << 0 << 0 << ValueFormat::Unsigned << true;
        // Each 32-bit value takes two registers, so three would leave one without its partner.
        // Coils hold single bits and cannot make up such a value at all.
        QTest::newRow("32 bits, odd count") << 1 << 3 << 0 << 3 << ValueFormat::FloatAbcd << true;
        QTest::newRow("32 bits of coils") << 1 << 1 << 0 << 2 << ValueFormat::Int32Abcd << true;
    }
    void rowsRefused()
    {
        QFETCH(int, id);
        QFETCH(int, function);
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(ValueFormat, format);
        QFETCH(bool, refused);
        // RowProblem gives an empty text for a row that can be polled, and a reason otherwise.
        QCOMPARE(!RowProblem(PollRow{id, function, address, count, format, false}).isEmpty(), refused);
    }

    // Every function against the slave, each checked from the slave's side.
    void everyFunction()
    {
        OnTheDrive test({});
        // The fields are the id, coils or registers, the address, the values, and whether the
        // multiple-write function is used even for a single value. One value thus goes out as
        // function 06, two as 16, and one with the last field true as 16 too.
        ModbusWrite write{1, false, 200, {7}, false};
        QVERIFY(test.master.Write(write).Answered());                      // 06
        write = {1, false, 201, {8, 9}, false};
        QVERIFY(test.master.Write(write).Answered());                      // 16
        write = {1, false, 203, {10}, true};
        QVERIFY(test.master.Write(write).Answered());                      // 16 for one
        // One look covers the three writes: 200 holds 7, 201 and 202 hold 8 and 9, and 203 holds
        // 10.
        QCOMPARE(test.Show("1 holding 200 4"), QStringLiteral("ok 7 8 9 10"));
        QCOMPARE(test.drive.ReadRecord("modbus-writes.txt"), QByteArray("200 7\n"));  // 06 alone is recorded
        write = {1, true, 3, {1}, false};
        QVERIFY(test.master.Write(write).Answered());                      // 05
        write = {1, true, 5, {1, 0, 1}, false};
        QVERIFY(test.master.Write(write).Answered());                      // 15
        // Coil 3 comes from the first write and coils 5 to 7 from the second. Coil 4, between
        // them, must still be 0.
        QCOMPARE(test.Show("1 coils 3 5"), QStringLiteral("ok 1 0 1 0 1"));

        // Decimal for 0x1234, 0x5678, 0x3FC0 and 0.
        QVERIFY(test.drive.Command("set 1 holding 300 4660 22136 16320 0"));
        ModbusReply reply = test.master.Read(1, kReadHoldingRegisters, 300, 4);  // 03
        QCOMPARE(reply.values, (Words{0x1234, 0x5678, 0x3FC0, 0}));
        // Four registers make two values: 0x12345678 is 305419896 and 0x3FC00000 is 1069547520.
        QCOMPARE(RowValueTexts(PollRow{1, 3, 300, 4, ValueFormat::Int32Abcd, false}, reply.values),
                 (QStringList{"305419896", "1069547520"}));
        reply = test.master.Read(1, kReadCoils, 3, 5);                      // 01
        QCOMPARE(reply.values, (Words{1, 0, 1, 0, 1}));
        reply = test.master.Read(1, kReadDiscreteInputs, 0, 3);             // 02
        QCOMPARE(reply.values, (Words{1, 0, 0}));
        reply = test.master.Read(1, kReadInputRegisters, 4, 3);             // 04
        // 36.5f is 0x42120000. Its high word, 0x4212 or 16914, is in register 5 and its low word,
        // 0, in register 6.
        QCOMPARE(reply.values, (Words{3105, std::uint16_t(std::bit_cast<std::uint32_t>(36.5f) >> 16), 0}));
        QCOMPARE(test.Show("1 input 4 3"), QStringLiteral("ok 3105 16914 0"));

        reply = test.master.Read(1, kReadInputRegisters, 15, 2);
        QCOMPARE(reply.outcome, ModbusOutcome::Exception);
        QCOMPARE(OutcomeText(reply), QStringLiteral("例外 02：不合法的資料位址"));
        // No slave has id 2 here, so nothing answers and the wait runs out. That is a different
        // outcome from the exception above, which is an answer from the device.
        reply = test.master.Read(2, kReadHoldingRegisters, 0, 1);
        QCOMPARE(reply.outcome, ModbusOutcome::TimedOut);
    }

    // Answers no request should get: each ends the request as it must, and
    // the port stays open for the next one.
    void answersThatAreNotTheOnesAskedFor_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("exception");
        // An exception carries the function with its top bit set: 0x03 becomes 0x83, followed by
        // the code.
        QTest::newRow("exception 02") << WithCrc(QByteArray::fromHex("018302")) << int(ModbusOutcome::Exception) << 2;
        QTest::newRow("exception 00") << WithCrc(QByteArray::fromHex("018300")) << int(ModbusOutcome::Exception) << 0;
        QTest::newRow("exception 0C, none that is named") << WithCrc(QByteArray::fromHex("01830C")) << int(ModbusOutcome::Exception) << 12;
        QTest::newRow("exception 63, none that is named") << WithCrc(QByteArray::fromHex("018363")) << int(ModbusOutcome::Exception) << 99;
        // 0x84 belongs to function 04, while the request was 03. It must not count as an exception
        // to this request, even though its CRC is right.
        QTest::newRow("an exception to another function") << WithCrc(QByteArray::fromHex("018402")) << int(ModbusOutcome::BadAnswer) << 0;
        QTest::newRow("a CRC that is wrong") << QByteArray::fromHex("01030200070000") << int(ModbusOutcome::BadCrc) << 0;
        QTest::newRow("from another id") << WithCrc(QByteArray::fromHex("0203020007")) << int(ModbusOutcome::BadAnswer) << 0;
        QTest::newRow("another function") << WithCrc(QByteArray::fromHex("0104020007")) << int(ModbusOutcome::BadAnswer) << 0;
        // Well formed, but with 4 data bytes where the one register asked for takes 2.
        QTest::newRow("two registers for one") << WithCrc(QByteArray::fromHex("01030400070008")) << int(ModbusOutcome::BadAnswer) << 0;
        QTest::newRow("nothing") << QByteArray() << int(ModbusOutcome::TimedOut) << 0;
    }
    void answersThatAreNotTheOnesAskedFor()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, outcome);
        QFETCH(int, exception);
        // A read request is 8 bytes: id, function, two for the address, two for the count and two
        // for the CRC. The answer is sent only once all of them have come.
        OneAnswer device(8, answer);
        const ModbusReply reply = device.master.Read(1, kReadHoldingRegisters, 0, 1);
        QCOMPARE(int(reply.outcome), outcome);
        QCOMPARE(reply.exception, exception);
        QVERIFY(device.master.IsOpen());
        QCOMPARE(device.peer.Received().left(8), WithCrc(QByteArray::fromHex("010300000001")));
        // Codes above 11 have no name of their own, so the text gives the number in decimal: 0x0C
        // shows as 12 and 0x63 as 99.
        if (reply.outcome == ModbusOutcome::Exception && exception > 11)
            QCOMPARE(OutcomeText(reply), QStringLiteral("例外 %1：未定義的例外").arg(exception));
    }

    // A write is confirmed only by its echo: a single write's address and
    // value, a multiple one's address and count. Each request goes out as
    // the function has it.
    void writesConfirmedByTheirEcho_data()
    {
        QTest::addColumn<bool>("coils");
        QTest::addColumn<Words>("values");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("confirmed");
        // 0x00C8 is 200, the address that each row writes to.
        const QByteArray write06 = QByteArray::fromHex("010600C80007");
        QTest::newRow("06 echoed") << false << Words{7} << false << write06 << write06 << true;
        QTest::newRow("06 echoing another value") << false << Words{7} << false << write06 << QByteArray::fromHex("010600C81234") << false;
        QTest::newRow("06 echoing another address") << false << Words{7} << false << write06 << QByteArray::fromHex("010600C90007") << false;
        // On is sent as FF00 and off as 0000. The value 1 of the table does not appear in the
        // frame.
        const QByteArray write05 = QByteArray::fromHex("010500C8FF00");
        QTest::newRow("05 echoed") << true << Words{1} << false << write05 << write05 << true;
        QTest::newRow("05 echoing off for on") << true << Words{1} << false << write05 << QByteArray::fromHex("010500C80000") << false;
        // After the address come the count, 2, the number of data bytes, 4, and the two values.
        // The echo has only the address and the count.
        QTest::newRow("16 echoed") << false << Words{7, 8} << false << QByteArray::fromHex("011000C800020400070008")
                                   << QByteArray::fromHex("011000C80002") << true;
        QTest::newRow("16 echoing another count") << false << Words{7, 8} << false << QByteArray::fromHex("011000C800020400070008")
                                                  << QByteArray::fromHex("011000C80001") << false;
        QTest::newRow("16 for one") << false << Words{7} << true << QByteArray::fromHex("011000C80001020007")
                                    << QByteArray::fromHex("011000C80001") << true;
        // Coils are packed with the first in the lowest bit: 1, 0, 1 gives 1 + 4, the byte 05.
        QTest::newRow("15 echoed") << true << Words{1, 0, 1} << false << QByteArray::fromHex("010F00C8000301" "05")
                                   << QByteArray::fromHex("010F00C80003") << true;
    }
    void writesConfirmedByTheirEcho()
    {
        QFETCH(bool, coils);
        QFETCH(Words, values);
        QFETCH(bool, multiple);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        QFETCH(bool, confirmed);
        // The table leaves the CRC out, so two bytes are added: 6 + 2 for function 06, and 11 + 2
        // for function 16 with two values.
        OneAnswer device(request.size() + 2, WithCrc(answer));
        const ModbusReply reply = device.master.Write(ModbusWrite{1, coils, 200, values, multiple});
        QCOMPARE(reply.outcome, confirmed ? ModbusOutcome::Answered : ModbusOutcome::BadAnswer);
        // Everything received is compared, not just its start, so a request sent twice would fail
        // here.
        QCOMPARE(device.peer.Received(), WithCrc(request));
    }

    // Modbus TCP to a server on this machine: the same reads and writes, and
    // a gateway that is not there is a port that does not open.
    void overTcp()
    {
        ModbusMaster master;
        ModbusLink link;
        link.kind = ModbusLink::Kind::Tcp;
        link.host = QStringLiteral("127.0.0.1");
        link.responseMs = 500;
        {
            TcpSlave slave;
            QVERIFY(slave.Port() > 0);
            slave.Set(3, 0x1234);
            slave.Set(4, 0x5678);
            // Known only once the server runs, as the system chose it.
            link.tcpPort = slave.Port();
            QCOMPARE(master.Open(link), 0);
            ModbusReply reply = master.Read(1, kReadHoldingRegisters, 3, 2);
            QVERIFY2(reply.Answered(), qPrintable(OutcomeText(reply)));
            QCOMPARE(reply.values, (Words{0x1234, 0x5678}));
            QVERIFY(master.Write(ModbusWrite{1, false, 7, {4321}, false}).Answered());
            QVERIFY(master.Write(ModbusWrite{1, false, 8, {1, 2}, false}).Answered());
            QCOMPARE(slave.Registers(7, 3), (Words{4321, 1, 2}));
            // Registers 15 and 16 are asked for, but the server ends at 15. The read after this
            // one shows that an exception does not cost the connection.
            reply = master.Read(1, kReadHoldingRegisters, 15, 2);
            QCOMPARE(OutcomeText(reply), QStringLiteral("例外 02：不合法的資料位址"));
            QVERIFY(master.Read(1, kReadHoldingRegisters, 0, 1).Answered());
            // Closed before the block ends and the server with it, so the open below is a new
            // attempt and not a connection left over.
            master.Close();
        }
        // Nothing listens on that port now.
        QCOMPARE(master.Open(link), ECONNREFUSED);
        // A request on a master that failed to open must report the port, not a silent device.
        QCOMPARE(master.Read(1, kReadHoldingRegisters, 0, 1).outcome, ModbusOutcome::PortFailed);
    }

    // An RTU master on a network port, through ser2net to the drive's
    // slave: the requests reach the drive's line as they are, the answers
    // bring what it holds. With the server gone a request fails as a port
    // that went away, not as a silent device.
    void throughTheServer_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("RFC 2217") << false;
        QTest::newRow("raw TCP") << true;
    }
    void throughTheServer()
    {
        QFETCH(bool, raw);
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        QVERIFY(server.Running());
        // The same serial line is reached by two protocols: RFC 2217, which also carries line
        // settings such as the baud rate, or the bare bytes over TCP.
        const QString address = raw ? server.RawAddress(0) : server.Rfc2217Address(0);
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM4=") + address, {}, nullptr);
        ModbusMaster master;
        ModbusLink link;
        // Must match the COM4 entry of the map above.
        link.port = 4;
        link.baud = 19200;
        QCOMPARE(master.Open(link), 0);
        ModbusReply reply = master.Read(1, kReadHoldingRegisters, 100, 2);
        QVERIFY2(reply.Answered(), qPrintable(OutcomeText(reply)));
        QCOMPARE(reply.values, (Words{1000, 200}));
        QVERIFY(master.Write(ModbusWrite{1, false, 200, {7}, false}).Answered());
        QString held;
        QVERIFY(drive.Command(QStringLiteral("show 1 holding 200 1"), &held));
        QCOMPARE(held, QStringLiteral("ok 7"));
        // Two requests of 8 bytes: 0x0064 is address 100, and 0x00C8 is 200.
        QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")),
                 WithCrc(QByteArray::fromHex("010300640002")) + WithCrc(QByteArray::fromHex("010600C80007")));

        server.Kill();
        reply = master.Read(1, kReadHoldingRegisters, 100, 2);
        QCOMPARE(reply.outcome, ModbusOutcome::PortFailed);
        // A port that went away is closed by the master itself, unlike one whose device merely
        // gave a bad answer.
        QVERIFY(!master.IsOpen());
        // Still the 16 bytes of the first two requests: the third did not reach the drive.
        QCOMPARE(drive.ReadRecord(QStringLiteral("received.bin")).size(), 16);
    }

    // A network port that does not open says why, as the serial port would;
    // a wait for a server that does not answer ends when the pump says so.
    void networkPortsThatDoNotOpenSayWhy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        const quint16 unused = FreeTcpPort();
        QTest::newRow("nothing listens") << QStringLiteral("rfc2217://127.0.0.1:%1").arg(unused) << "拒絕連線";
        QTest::newRow("nothing listens, raw") << QStringLiteral("tcp://127.0.0.1:%1").arg(unused) << "拒絕連線";
        // The .invalid domain is reserved and does not resolve, so the row does not depend on the
        // network it runs in.
        QTest::newRow("a host that does not resolve") << QStringLiteral("rfc2217://%1.invalid:1").arg(QString(40, u'a'))
                                                      << "找不到主機";
        // Not an address but a mark: the silent host's address exists only once the test has made
        // it, and is put in its place there.
        QTest::newRow("a wait given up") << "silent" << "已取消連線";
    }
    void networkPortsThatDoNotOpenSayWhy()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        SilentHost silent;
        if (address == QLatin1String("silent"))
            address = silent.Address();
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM4=") + address, {}, nullptr);
        ModbusMaster master;
        int pumped = 0;
        // Returns true nine times and false on the tenth call, which tells the master to give the
        // wait up. Without it the silent host would hold the open.
        master.SetOpenPump([&pumped] { return ++pumped < 10; });
        ModbusLink link;
        link.port = 4;
        const int error = master.Open(link);
        QVERIFY(error != 0);
        QCOMPARE(master.OpenError(), error);
        const QString why = DescribeOpenFailure(error, address).reason;
        QVERIFY2(why.contains(reason), qPrintable(why));
        // The reply must carry the same error that Open() returned and OpenError() keeps, so the
        // reason is not lost when a request follows.
        const ModbusReply reply = master.Read(1, kReadHoldingRegisters, 0, 1);
        QCOMPARE(reply.outcome, ModbusOutcome::PortFailed);
        QCOMPARE(reply.error, error);
    }

    // A server that floods the master with bytes no request asked for: each
    // request still ends within its limit, as no answer, and the next goes out.
    void aServerThatFloods_data()
    {
        QTest::addColumn<bool>("gateway");
        QTest::newRow("a Modbus TCP gateway") << true;
        QTest::newRow("a raw TCP network port") << false;
    }
    void aServerThatFloods()
    {
        QFETCH(bool, gateway);
        // Sends 4096 bytes at a time for as long as the connection takes them. A failed write ends
        // the loop too, for instance once the master has closed.
        ScriptedServer server([](ScriptedServer& flooding, int connection) {
            const QByteArray garbage(4096, '\x55');
            while (!flooding.Stopping() && ScriptedServer::Write(connection, garbage)) {
            }
        });
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM4=") + server.Address(QStringLiteral("tcp")), {}, nullptr);
        ModbusMaster master;
        ModbusLink link;
        // The fields for both kinds are filled in: a TCP link uses host and tcpPort, an RTU link
        // the port number 4 of the map.
        link.kind = gateway ? ModbusLink::Kind::Tcp : ModbusLink::Kind::Rtu;
        link.host = QStringLiteral("127.0.0.1");
        link.tcpPort = server.Port();
        link.port = 4;
        link.responseMs = 200;
        QCOMPARE(master.Open(link), 0);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i) {
            const ModbusReply reply = master.Read(1, kReadHoldingRegisters, 0, 1);
            QVERIFY2(!reply.DeviceAnswered(), qPrintable(OutcomeText(reply)));
        }
        // Five requests of 200 ms each should take about one second. The wide margin allows for a
        // slow machine, yet still catches a read that goes on for as long as bytes arrive.
        QVERIFY2(clock.elapsed() < 10'000, qPrintable(QString::number(clock.elapsed())));
        master.Close();
    }

    void scanFindsTheSlavesOnTheBus()
    {
        OnTheDrive test({"--slave-id", "4", "--slave-id", "17", "--fault", "late-id=17:20"});
        std::atomic<bool> cancel{false};
        QList<int> asked;
        // Ids 1 to 20, with 60 ms for each to answer. The 18 that stay silent make the scan last a
        // little over a second.
        const BusScan scan{1, 20, std::chrono::milliseconds(60)};
        const BusScan::Found found = scan.Run(test.master, cancel, [&](int id, bool) { asked << id; });
        QCOMPARE(found.ids, (std::vector<int>{4, 17}));
        // The callback has to come once for each id asked, whether or not it answered.
        QCOMPARE(asked.size(), 20);
        QVERIFY(!found.cancelled);
        // With the flag set before the scan starts, not even the first id may be asked.
        cancel = true;
        QCOMPARE(scan.Run(test.master, cancel).scanned, 0);
    }

    // Three rows polled at 100 ms on the worker: every request is counted
    // once, no request overlaps another, and the log has a line for each cycle.
    void pollCountsAddUpAndTheLogKeepsEveryCycle()
    {
        OnTheDrive test({"--slave-id", "1", "--slave-id", "2", "--fault", "silent-id=2"}, 150);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("poll.csv"));
        const QList<PollRow> rows{{1, 3, 100, 2, ValueFormat::Unsigned, false},
                                  {1, 4, 0, 2, ValueFormat::Int32Abcd, false},
                                  {2, 3, 0, 1, ValueFormat::Unsigned, false}};
        auto log = std::make_unique<PollLog>();
        QString why;
        // Opened here with the heading made from the same rows, then handed over to the worker
        // below, which owns the log from then on.
        QVERIFY(log->Open(path, CsvHeading(rows), &why));
        test.master.Close();  // the port is the worker's alone
        PollWorker worker;
        QVERIFY(!worker.Start());
        ModbusLink link;
        link.baud = 38400;
        link.responseMs = 150;
        worker.Connect(link);
        worker.StartPoll(rows, 100, std::move(log));
        // The third row is the last of a cycle, so ten requests of it mean ten cycles asked to
        // their end. The size is checked first, as there may be no states until the poll has
        // begun.
        const auto lastRowAsked = [&] { return worker.States().size() == 3 ? worker.States()[2].counters.requests : 0; };
        // Id 2 is silent, so each cycle waits 150 ms for it, longer than the period of 100 ms. Ten
        // cycles therefore take at least 1.5 s.
        QTRY_VERIFY_WITH_TIMEOUT(lastRowAsked() >= 10, 10000);
        worker.StopPoll();
        // A scan queued behind the stop ends once the poll has.
        worker.Scan(BusScan{1, 1, std::chrono::milliseconds(150)});
        // Kept outside the lambda: QTRY_VERIFY calls it again and again, and an event taken in one
        // call need not be there in the next.
        bool ended = false;
        const auto scanEnded = [&] {
            for (const PollWorker::Event& event : worker.TakeEvents())
                ended = ended || event.kind == PollWorker::Event::Kind::ScanEnded;
            return ended;
        };
        QTRY_VERIFY(scanEnded());
        const std::vector<RowState> states = worker.States();
        QCOMPARE(states.size(), std::size_t(3));
        long long requests = 0;
        for (const RowState& state : states) {
            const RowCounters& c = state.counters;
            // Each request must land in exactly one of the three, so none is lost or counted
            // twice.
            QCOMPARE(c.requests, c.answers + c.timeouts + c.Errors());
            requests += c.requests;
        }
        QCOMPARE(states[0].counters.answers, states[0].counters.requests);
        QCOMPARE(states[2].counters.timeouts, states[2].counters.requests);

        // Each request went out whole, after the one before, in the rows' order;
        // the scan's one is last.
        const QByteArray received = test.drive.ReadRecord(QStringLiteral("received.bin"));
        const QByteArray cycle = WithCrc(QByteArray::fromHex("010300640002")) + WithCrc(QByteArray::fromHex("010400000002")) +
                                 WithCrc(QByteArray::fromHex("020300000001"));
        // The scan asks for holding register 0 of its one id, in a frame of 8 bytes like those of
        // the poll.
        const QByteArray probe = WithCrc(QByteArray::fromHex("010300000001"));
        QCOMPARE(received.size(), qsizetype(requests) * 8 + probe.size());
        QVERIFY(received.endsWith(probe));
        // A cycle is 24 bytes. At 32, for instance, the remainder is 8 and the second row's
        // request is expected. Counting in requests and not in cycles allows for a poll that was
        // stopped partway.
        for (qsizetype at = 0; at < qsizetype(requests) * 8; at += 8)
            QCOMPARE(received.mid(at, 8), cycle.mid(at % cycle.size(), 8));

        // A line for each cycle that was asked to its end.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // One column for each value, not for each register: the first row has two, while the Int32
        // row joins its two registers in the single column 1/04/0.
        QCOMPARE(lines.first(), QByteArray("time,1/03/100,1/03/101,1/04/0,2/03/0"));
        // The last row's requests count the complete cycles. Splitting at the newlines gives two
        // items more: the heading, and the empty text after the final newline.
        QCOMPARE(lines.size() - 2, int(states[2].counters.requests));  // the heading, and the empty end
        // The third value is the Int32, 0. Nothing follows the last comma because id 2 timed out,
        // so a missing answer is an empty field and not a 0.
        QVERIFY(lines[1].endsWith(",1000,200,0,"));
    }

    // Unplugged, every request of the poll is a time-out; plugged in again,
    // the poll goes on through the same link.
    void pollGoesOnWhenThePortIsBack()
    {
        OnTheDrive test({}, 150);
        test.master.Close();  // the port is the worker's alone
        PollWorker worker;
        QVERIFY(!worker.Start());
        ModbusLink link;
        link.baud = 38400;
        link.responseMs = 150;
        worker.Connect(link);
        worker.StartPoll({PollRow{1, 3, 100, 1, ValueFormat::Unsigned, false}}, 50, nullptr);
        // Gives zeros while there are no states, so the waits below can begin before the first
        // cycle.
        const auto counters = [&] { return worker.States().empty() ? RowCounters{} : worker.States()[0].counters; };
        QTRY_VERIFY(counters().answers >= 3);
        QVERIFY(test.drive.Command("unplug"));
        // Read after the unplugging, as the base for both comparisons below.
        const long long answered = counters().answers;
        QTRY_VERIFY(counters().timeouts >= 3);
        // One answer may already have been on its way when the count was read, hence the 1.
        QVERIFY(counters().answers <= answered + 1);
        QVERIFY(test.drive.Command("plug"));
        QTRY_VERIFY(counters().answers >= answered + 3);
        const RowCounters c = counters();
        QCOMPARE(c.requests, c.answers + c.timeouts + c.Errors());
    }

    void setupsReadBackAndGarbageIsRefused()
    {
        PollSetup setup;
        setup.link.kind = ModbusLink::Kind::Tcp;
        setup.link.host = QStringLiteral("gateway.local");
        setup.periodMs = 250;
        // 3000 coils are more than the 2000 that rowsRefused() has as accepted, and still the row
        // must read back as it was: the setup file keeps what was entered.
        setup.rows = {{3, 4, 10, 4, ValueFormat::FloatCdab, true}, {9, 1, 0, 3000, ValueFormat::Unsigned, false}};
        QString why;
        QCOMPARE(ReadSetup(SetupJson(setup), &why), std::optional<PollSetup>(setup));
        // One sample for each way to be wrong: no text, an array at the top, a wrong type, an
        // unknown name, a negative period, an unknown parity and a count that is not whole.
        for (const char* garbage : {"", "[]", "{\"rows\": 3}", "{\"rows\": [{\"id\": \"one\"}]}",
                                    "{\"rows\": [{\"format\": \"float\"}]}", "{\"periodMs\": -1}",
                                    "{\"connection\": {\"parity\": \"X\"}}", "{\"rows\": [{\"count\": 1.5}]}"}) {
            // Cleared for each sample, or a reason left from the one before would satisfy the
            // check below.
            why.clear();
            QVERIFY2(!ReadSetup(garbage, &why), garbage);
            QVERIFY(!why.isEmpty());
        }
    }

    // A log never writes over a file that holds something else.
    void logAddsOnlyToItsOwnFile()
    {
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("log.csv"));
        QString why;
        {
            PollLog log;
            QVERIFY(log.Open(path, QStringLiteral("time,1/03/0"), &why));
            QVERIFY(log.Add(QStringLiteral("a,1"), &why));
        }
        {
            // Opened again with the same heading, the log goes on at the end of the file and does
            // not write the heading a second time. The block closes the first log before this one
            // opens.
            PollLog log;
            QVERIFY(log.Open(path, QStringLiteral("time,1/03/0"), &why));
            QVERIFY(log.Add(QStringLiteral("b,2"), &why));
        }
        PollLog other;
        // Only the id in the heading differs, and that is enough for a refusal: the columns would
        // mean something else.
        QVERIFY(!other.Open(path, QStringLiteral("time,2/03/0"), &why));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The refused open must not have added or cut anything: one heading and the two lines, in
        // the order they were added.
        QCOMPARE(file.readAll(), QByteArray("time,1/03/0\na,1\nb,2\n"));

        // Nor does it open what is no file: a named pipe nobody reads would
        // hold the window, a device would be written to.
        const QString fifo = folder.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QList<std::pair<QString, QString>> notFiles{{fifo, QStringLiteral("具名管道")},
                                                          {QStringLiteral("/dev/null"), QStringLiteral("裝置")},
                                                          {folder.path(), QStringLiteral("資料夾")}};
        for (const auto& [notAFile, kind] : notFiles) {
            why.clear();
            QVERIFY(!other.Open(notAFile, QStringLiteral("time,1/03/0"), &why));
            // Passing both texts to one arg() call fills %1 and %2 in a single pass, so a percent
            // sign in the path is not taken for a place to fill.
            QCOMPARE(why, QStringLiteral("無法寫入 %1：是%2，不是一般檔案").arg(notAFile, kind));
        }
    }
};

// Runs without a display. The moc output is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestModbusMaster)
#include "tst_modbus_master.moc"
