#include "modbus/CModBus.h"

#include "modbus/RegisterAddress.h"
#include "serial/ExclusiveAccess.h"
#include "serial/PortMap.h"

#include <QFile>

#include <cerrno>
#include <thread>

#include <modbus.h>

CModBus::CModBus() = default;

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
    m_baud = baud;
    m_lastError = ENOENT;
    const QByteArray path = QFile::encodeName(PortMap::Current().DevicePath(port));
    if (path.isEmpty())
        return;  // no such port: every write fails
    m_context = modbus_new_rtu(path.constData(), baud, parity, dataBits, stopBits);
    if (!m_context) {
        m_lastError = errno;
        return;
    }
    const auto timeout = ResponseTimeout(baud);
    modbus_set_response_timeout(m_context, 0, std::uint32_t(std::chrono::microseconds(timeout).count()));
    modbus_set_byte_timeout(m_context, 0, std::uint32_t(std::chrono::microseconds(timeout).count() / 2));
}

int CModBus::m_F_b_ModBusConnect(int deviceId)
{
    if (!m_context)
        return 0;
    if (m_connected)
        Close();
    if (modbus_set_slave(m_context, deviceId) != 0 || modbus_connect(m_context) != 0) {
        m_lastError = errno;
        return 0;
    }
    m_lastError = TakeExclusively(modbus_get_socket(m_context));
    if (m_lastError != 0) {
        modbus_close(m_context);
        return 0;
    }
    m_connected = true;
    return 1;
}

int CModBus::m_F_n_WriteRegister(int address, int value)
{
    const std::optional<int> reg = RegisterAddress(address);
    if (!m_connected || !reg) {
        // Nothing goes out: take the time an unanswered write takes, so a test
        // without a port paces itself as one without a device does.
        std::this_thread::sleep_for(ResponseTimeout(m_baud));
        return 0;
    }
    return modbus_write_register(m_context, *reg, std::uint16_t(value)) == 1 ? 1 : 0;
}

void CModBus::m_S_ModBusDisconnect()
{
    if (!m_context)
        return;
    if (m_connected)
        Close();
    modbus_free(m_context);
    m_context = nullptr;
    m_connected = false;
}

void CModBus::Close()
{
    ReleaseExclusively(modbus_get_socket(m_context));
    modbus_close(m_context);
    m_connected = false;
}
