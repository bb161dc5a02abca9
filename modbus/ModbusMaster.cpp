#include "modbus/ModbusMaster.h"

#include "modbus/PollRow.h"
#include "serial/ExclusiveAccess.h"
#include "serial/PortMap.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <thread>

#include <modbus.h>
#include <sys/prctl.h>
#include <termios.h>

namespace {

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

}  // namespace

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
    m_linked = false;
    m_openError = 0;
}

int ModbusMaster::Connect()
{
    Drop();
    modbus_t* context = nullptr;
    if (m_link.kind == ModbusLink::Kind::Tcp) {
        const QByteArray host = m_link.host.trimmed().toUtf8();
        const QByteArray service = QByteArray::number(m_link.tcpPort);
        context = modbus_new_tcp_pi(host.constData(), service.constData());
    } else {
        const QByteArray path = QFile::encodeName(PortMap::Current().DevicePath(m_link.port));
        if (path.isEmpty())
            return m_openError = ENOENT;
        context = modbus_new_rtu(path.constData(), m_link.baud, m_link.parity, m_link.dataBits, m_link.stopBits);
    }
    if (!context)
        return m_openError = errno;
    // The connect of a gateway waits no longer than an answer would.
    const std::chrono::microseconds limit = std::chrono::milliseconds(m_link.responseMs);
    SetLimit(context, limit);
    if (modbus_connect(context) != 0) {
        m_openError = errno;
        modbus_free(context);
        return m_openError;
    }
    if (m_link.kind == ModbusLink::Kind::Rtu) {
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

void ModbusMaster::Drop()
{
    if (!m_context)
        return;
    if (m_link.kind == ModbusLink::Kind::Rtu)
        ReleaseExclusively(modbus_get_socket(m_context));
    modbus_close(m_context);
    modbus_free(m_context);
    m_context = nullptr;
}

bool ModbusMaster::Ready(int id, std::chrono::milliseconds limit, ModbusReply* failed)
{
    if (!m_context && (!m_linked || Connect() != 0)) {
        failed->outcome = ModbusOutcome::PortFailed;
        failed->error = m_linked ? m_openError : ENOTCONN;
        return false;
    }
    if (limit != m_limit) {
        SetLimit(m_context, limit);
        m_limit = limit;
    }
    modbus_set_slave(m_context, id);
    if (m_link.kind == ModbusLink::Kind::Rtu) {
        const auto quiet = std::chrono::microseconds(std::llround(3.5 * m_link.CharacterMicroseconds()));
        // The thread's timer slack (50 µs unless set) would stretch the
        // silence by a sixth at 115200 baud: the thread that asks sleeps to
        // the microsecond.
        prctl(PR_SET_TIMERSLACK, 1UL);
        std::this_thread::sleep_until(m_quietFrom + quiet);
        tcflush(modbus_get_socket(m_context), TCIFLUSH);
    } else {
        modbus_flush(m_context);
    }
    return true;
}

ModbusReply ModbusMaster::Finish(int result)
{
    const int error = errno;
    m_quietFrom = std::chrono::steady_clock::now();
    ModbusReply reply;
    if (result >= 0) {
        reply.outcome = ModbusOutcome::Answered;
        return reply;
    }
    if (error == ETIMEDOUT) {
        reply.outcome = ModbusOutcome::TimedOut;
    } else if (error == EMBBADCRC) {
        reply.outcome = ModbusOutcome::BadCrc;
    } else if (error >= MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX) {
        // libmodbus gives an exception answer of code 0, which no device
        // should send, as its base: still an answer, the port is fine.
        reply.outcome = ModbusOutcome::Exception;
        reply.exception = error - MODBUS_ENOBASE;
    } else if (error >= MODBUS_ENOBASE) {
        reply.outcome = ModbusOutcome::BadAnswer;
    } else {
        // The device went away (EIO, a reset connection, ...): opened again
        // by the next request.
        reply.outcome = ModbusOutcome::PortFailed;
        reply.error = error;
        Drop();
        m_openError = error;
    }
    return reply;
}

ModbusReply ModbusMaster::Read(int id, int function, int address, int count)
{
    ModbusReply reply;
    if (!Ready(id, std::chrono::milliseconds(m_link.responseMs), &reply))
        return reply;
    std::vector<std::uint16_t> values(std::size_t(std::max(count, 0)));
    int result = -1;
    if (IsBitFunction(function)) {
        std::vector<std::uint8_t> bits(values.size());
        result = function == kReadCoils ? modbus_read_bits(m_context, address, count, bits.data())
                                        : modbus_read_input_bits(m_context, address, count, bits.data());
        std::copy(bits.begin(), bits.end(), values.begin());
    } else if (function == kReadHoldingRegisters) {
        result = modbus_read_registers(m_context, address, count, values.data());
    } else {
        result = modbus_read_input_registers(m_context, address, count, values.data());
    }
    reply = Finish(result);
    if (reply.Answered())
        reply.values = std::move(values);
    return reply;
}

ModbusReply ModbusMaster::Write(const ModbusWrite& write)
{
    ModbusReply reply;
    if (!Ready(write.id, std::chrono::milliseconds(m_link.responseMs), &reply))
        return reply;
    const int count = int(write.values.size());
    int result = -1;
    switch (write.Function()) {
    case 5:
        result = modbus_write_bit(m_context, write.address, write.values.front() != 0);
        break;
    case 6:
        result = modbus_write_register(m_context, write.address, write.values.front());
        break;
    case 15: {
        const std::vector<std::uint8_t> bits(write.values.begin(), write.values.end());
        result = modbus_write_bits(m_context, write.address, count, bits.data());
        break;
    }
    default:
        result = modbus_write_registers(m_context, write.address, count, write.values.data());
        break;
    }
    return Finish(result);
}

ModbusReply ModbusMaster::Probe(int id, std::chrono::milliseconds limit)
{
    ModbusReply reply;
    if (!Ready(id, limit, &reply))
        return reply;
    std::uint16_t value = 0;
    return Finish(modbus_read_registers(m_context, 0, 1, &value));
}
