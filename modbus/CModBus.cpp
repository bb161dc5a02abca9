#include "modbus/CModBus.h"

#include "modbus/NetworkBridge.h"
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
    m_port = port;
    m_baud = baud;
    m_parity = parity;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_lastError = ENOENT;
    QByteArray path = QFile::encodeName(PortMap::Current().DevicePath(port));
    if (path.isEmpty())
        return;  // no such port: every write fails
    if (PortMap::Current().IsNetworkPort(port)) {
        m_bridge = std::make_unique<NetworkBridge>();
        path = QByteArray::fromStdString(m_bridge->TerminalPath());
        if (path.isEmpty()) {
            m_lastError = errno;
            m_bridge.reset();
            return;
        }
    }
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
    if (m_bridge) {
        m_bridge->SetOpenPump(m_openPump);
        m_lastError = m_bridge->Connect(m_port, m_baud, m_parity, m_dataBits, m_stopBits);
        if (m_lastError != 0)
            return 0;
    }
    if (modbus_set_slave(m_context, deviceId) != 0 || modbus_connect(m_context) != 0) {
        m_lastError = errno;
        if (m_bridge)
            m_bridge->Disconnect();
        return 0;
    }
    m_lastError = TakeExclusively(modbus_get_socket(m_context));
    if (m_lastError != 0) {
        modbus_close(m_context);
        if (m_bridge)
            m_bridge->Disconnect();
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
    m_bridge.reset();
}

void CModBus::Close()
{
    ReleaseExclusively(modbus_get_socket(m_context));
    modbus_close(m_context);
    if (m_bridge)
        m_bridge->Disconnect();
    m_connected = false;
}
