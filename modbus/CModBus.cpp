#include "modbus/CModBus.h"

#include "modbus/PollRow.h"
#include "modbus/RegisterAddress.h"

#include <cerrno>
#include <thread>

CModBus::~CModBus()
{
    m_S_ModBusDisconnect();
}

// Long enough for a request and its answer (8 bytes each, 11 bits a byte at
// most) twice over at a slow speed, and short enough that with no device
// there still are several tries in every second.
std::chrono::milliseconds CModBus::ResponseTimeout(int baud)
{
    const int wireMs = baud > 0 ? 16 * 11 * 1000 / baud : 0;
    return std::chrono::milliseconds(150 + 2 * wireMs);
}

void CModBus::m_S_InitModBusRS485(int port, int baud, char parity, int dataBits, int stopBits)
{
    m_S_ModBusDisconnect();
    m_link = ModbusLink{};
    m_link.port = port;
    m_link.baud = baud;
    m_link.parity = parity;
    m_link.dataBits = dataBits;
    m_link.stopBits = stopBits;
    m_link.responseMs = int(ResponseTimeout(baud).count());
    m_link.silenceBetween = false;
    m_lastError = ENOENT;
}

int CModBus::m_F_b_ModBusConnect(int deviceId)
{
    m_deviceId = deviceId;
    m_lastError = m_master.Open(m_link);
    m_connected = m_lastError == 0;
    return m_connected ? 1 : 0;
}

int CModBus::m_F_n_WriteRegister(int address, int value)
{
    // Where nothing goes out, or the port failed at once, the write takes the
    // time an unanswered one takes, so that a test without a port paces
    // itself as one without a device does.
    const std::optional<int> reg = RegisterAddress(address);
    if (!m_connected || !reg) {
        std::this_thread::sleep_for(ResponseTimeout(m_link.baud));
        return 0;
    }
    const ModbusWrite write{m_deviceId, false, *reg, {std::uint16_t(value)}, false};
    const ModbusReply reply = m_master.Write(write);
    if (reply.outcome == ModbusOutcome::PortFailed)
        std::this_thread::sleep_for(ResponseTimeout(m_link.baud));
    return reply.Answered() ? 1 : 0;
}

void CModBus::m_S_ModBusDisconnect()
{
    m_master.Close();
    m_connected = false;
}
