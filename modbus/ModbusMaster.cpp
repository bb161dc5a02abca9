#include "modbus/ModbusMaster.h"

#include "modbus/NetworkBridge.h"
#include "modbus/PollRow.h"
#include "serial/ExclusiveAccess.h"
#include "serial/PortMap.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <thread>

#include <modbus.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>

namespace {

// Modbus TCP's header before the unit: transaction, protocol (0) and length.
constexpr std::size_t kTcpHeader = 6;
constexpr int kRtuCrcLength = 2;

void SetTimeout(modbus_t* context, std::chrono::microseconds limit, int (*set)(modbus_t*, uint32_t, uint32_t))
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(limit);
    set(context, std::uint32_t(seconds.count()), std::uint32_t((limit - seconds).count()));
}

// How long the master waits for its answer, and once an answer has begun
// for each further piece of it: no longer than the whole limit, and never
// more than half a second (libmodbus's own wait), so a frame cut short ends soon.
void SetLimit(modbus_t* context, std::chrono::microseconds limit)
{
    SetTimeout(context, limit, modbus_set_response_timeout);
    SetTimeout(context, std::min<std::chrono::microseconds>(limit, std::chrono::milliseconds(500)), modbus_set_byte_timeout);
}

ModbusReply WithOutcome(ModbusOutcome outcome, int error = 0)
{
    ModbusReply reply;
    reply.outcome = outcome;
    reply.error = error;
    return reply;
}

bool SendWhole(int socket, const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        sent += std::size_t(count);
    }
    return true;
}

}  // namespace

ModbusMaster::ModbusMaster() = default;

ModbusMaster::~ModbusMaster()
{
    Close();
}

int ModbusMaster::Open(const ModbusLink& link)
{
    Close();
    m_link = link;
    m_linked = true;
    return Connect();
}

void ModbusMaster::Close()
{
    Drop();
    m_bridge.reset();
    m_linked = false;
    m_openError = 0;
    m_openProblem = {};
}

int ModbusMaster::Connect()
{
    Drop();
    m_openProblem = {};
    modbus_t* context = nullptr;
    if (m_link.kind == ModbusLink::Kind::Tcp) {
        const QByteArray host = m_link.host.trimmed().toUtf8();
        const QByteArray service = QByteArray::number(m_link.tcpPort);
        context = modbus_new_tcp_pi(host.constData(), service.constData());
        if (!context)
            return m_openError = errno;
    } else if (!(context = NewRtuContext())) {
        return m_openError;
    }
    // The connect of a gateway waits no longer than an answer would.
    const std::chrono::microseconds limit = std::chrono::milliseconds(m_link.responseMs);
    SetLimit(context, limit);
    if (modbus_connect(context) != 0) {
        m_openError = errno;
        modbus_free(context);
        Drop();
        return m_openError;
    }
    // The bridge's terminal is the master's alone; a device is held as the serial port holds it.
    if (m_link.kind == ModbusLink::Kind::Rtu && !m_bridge) {
        if (const int error = TakeExclusively(modbus_get_socket(context))) {
            modbus_close(context);
            modbus_free(context);
            return m_openError = error;
        }
    }
    m_context = context;
    m_limit = limit;
    m_openError = 0;
    m_quietFrom = std::chrono::steady_clock::now();
    return 0;
}

modbus_t* ModbusMaster::NewRtuContext()
{
    const PortMap& ports = PortMap::Current();
    QByteArray path = QFile::encodeName(ports.DevicePath(m_link.port));
    if (path.isEmpty()) {
        m_openError = ENOENT;
        return nullptr;
    }
    if (!ports.IsNetworkPort(m_link.port)) {
        m_bridge.reset();
    } else {
        if (!m_bridge)
            m_bridge = std::make_unique<NetworkBridge>();
        m_bridge->SetOpenPump(m_openPump);
        m_openError = m_bridge->Connect(m_link.port, m_link.baud, m_link.parity, m_link.dataBits, m_link.stopBits);
        if (m_openError != 0) {
            m_openProblem = m_bridge->OpenProblem();
            return nullptr;
        }
        path = QByteArray::fromStdString(m_bridge->TerminalPath());
    }
    modbus_t* context = modbus_new_rtu(path.constData(), m_link.baud, m_link.parity, m_link.dataBits, m_link.stopBits);
    if (!context) {
        m_openError = errno;
        Drop();
    }
    return context;
}

void ModbusMaster::Drop()
{
    if (m_context) {
        if (m_link.kind == ModbusLink::Kind::Rtu && !m_bridge)
            ReleaseExclusively(modbus_get_socket(m_context));
        modbus_close(m_context);
        modbus_free(m_context);
        m_context = nullptr;
    }
    if (m_bridge)
        m_bridge->Disconnect();
}

bool ModbusMaster::Ready(int id, std::chrono::milliseconds limit, ModbusReply* failed)
{
    // A network port whose server went away meanwhile fails this request;
    // the next one opens it again.
    if (m_context && m_bridge && m_bridge->DeviceLost()) {
        *failed = Failed(m_bridge->LostError());
        return false;
    }
    if (!m_context && (!m_linked || Connect() != 0)) {
        *failed = WithOutcome(ModbusOutcome::PortFailed, m_linked ? m_openError : ENOTCONN);
        return false;
    }
    if (limit != m_limit) {
        SetLimit(m_context, limit);
        m_limit = limit;
    }
    modbus_set_slave(m_context, id);
    if (m_link.kind == ModbusLink::Kind::Rtu) {
        if (m_link.silenceBetween) {
            const auto quiet = std::chrono::microseconds(std::llround(3.5 * m_link.CharacterMicroseconds()));
            // The thread's timer slack (50 µs unless set) would stretch the
            // silence by a sixth at 115200 baud: the thread that asks sleeps
            // to the microsecond.
            prctl(PR_SET_TIMERSLACK, 1UL);
            std::this_thread::sleep_until(m_quietFrom + quiet);
        }
        tcflush(modbus_get_socket(m_context), TCIFLUSH);
    } else {
        modbus_flush(m_context);
    }
    return true;
}

// libmodbus frames the request (an RTU frame's CRC) and reads the answer's
// frame; which request the answer is to, and what it says, is checked here,
// so that an exception of any code and a write's echo are seen as they are.
ModbusReply ModbusMaster::Exchange(int id, const ModbusPdu& request)
{
    if (!Send(id, request))
        return Failed(errno);
    std::uint8_t answer[MODBUS_MAX_ADU_LENGTH];
    const int length = modbus_receive_confirmation(m_context, answer);
    const int error = errno;
    m_quietFrom = std::chrono::steady_clock::now();
    if (length < 0)
        return Failed(error);
    const int header = modbus_get_header_length(m_context);
    if (m_link.kind == ModbusLink::Kind::Tcp) {
        // An answer to another transaction, or one that is not Modbus, is none to this one.
        if (length <= header || answer[0] != m_transaction >> 8 || answer[1] != (m_transaction & 0xFF) ||
            answer[2] != 0 || answer[3] != 0)
            return WithOutcome(ModbusOutcome::BadAnswer);
        return ReadAnswer(request, std::span(answer + header, std::size_t(length - header)));
    }
    // libmodbus gives a frame of another device as no frame.
    if (length <= header + kRtuCrcLength)
        return WithOutcome(ModbusOutcome::BadAnswer);
    return ReadAnswer(request, std::span(answer + header, std::size_t(length - header - kRtuCrcLength)));
}

bool ModbusMaster::Send(int id, const ModbusPdu& request)
{
    std::vector<std::uint8_t> frame{std::uint8_t(id)};
    frame.insert(frame.end(), request.begin(), request.end());
    if (m_link.kind == ModbusLink::Kind::Rtu)
        return modbus_send_raw_request(m_context, frame.data(), int(frame.size())) > 0;
    // libmodbus's own raw request carries transaction 0 every time: each
    // request here has a number of its own, so a late answer is told apart.
    ++m_transaction;
    const std::size_t length = frame.size();
    const std::uint8_t header[kTcpHeader] = {std::uint8_t(m_transaction >> 8), std::uint8_t(m_transaction), 0, 0,
                                             std::uint8_t(length >> 8), std::uint8_t(length)};
    frame.insert(frame.begin(), std::begin(header), std::end(header));
    return SendWhole(modbus_get_socket(m_context), frame);
}

ModbusReply ModbusMaster::Failed(int error)
{
    m_quietFrom = std::chrono::steady_clock::now();
    // Behind a network port nothing comes once its server has gone: that is
    // the port failing, not the device keeping silent.
    if (error == ETIMEDOUT && m_bridge && m_bridge->DeviceLost())
        error = m_bridge->LostError();
    if (error == ETIMEDOUT)
        return WithOutcome(ModbusOutcome::TimedOut);
    if (error == EMBBADCRC)
        return WithOutcome(ModbusOutcome::BadCrc);
    if (error >= MODBUS_ENOBASE)
        return WithOutcome(ModbusOutcome::BadAnswer);
    // The device went away (EIO, a reset connection, ...): opened again by
    // the next request.
    Drop();
    m_openError = error;
    return WithOutcome(ModbusOutcome::PortFailed, error);
}

ModbusReply ModbusMaster::Read(int id, int function, int address, int count)
{
    ModbusReply reply;
    if (!Ready(id, std::chrono::milliseconds(m_link.responseMs), &reply))
        return reply;
    return Exchange(id, ReadRequest(function, address, count));
}

ModbusReply ModbusMaster::Write(const ModbusWrite& write)
{
    ModbusReply reply;
    if (!Ready(write.id, std::chrono::milliseconds(m_link.responseMs), &reply))
        return reply;
    return Exchange(write.id, WriteRequest(write));
}

ModbusReply ModbusMaster::Probe(int id, std::chrono::milliseconds limit)
{
    ModbusReply reply;
    if (!Ready(id, limit, &reply))
        return reply;
    return Exchange(id, ReadRequest(kReadHoldingRegisters, 0, 1));
}
