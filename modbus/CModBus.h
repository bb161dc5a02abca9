#pragma once

#include "modbus/ModbusLink.h"
#include "modbus/ModbusMaster.h"

#include <chrono>
#include <functional>

// The Modbus test page's face over the program's Modbus master, on a COM
// port of the port map (a device or a network port). It writes single
// holding registers (function 06) to one device and says whether the device
// confirmed each write.
class CModBus {
public:
    CModBus() = default;
    ~CModBus();
    CModBus(const CModBus&) = delete;
    CModBus& operator=(const CModBus&) = delete;

    // Prepares the line: COM<port> of the port map and its settings.
    void m_S_InitModBusRS485(int port, int baud, char parity, int dataBits, int stopBits);
    // Opens the port for the device with this id, taking it as the serial
    // port does (no one else opens it while the test runs); 1 when it opened.
    int m_F_b_ModBusConnect(int deviceId);
    // Why the last connect failed: as ModbusMaster::Open gives it (ENOENT:
    // no such port; a network port's as CSerialPortBase gives it).
    int LastError() const { return m_lastError; }
    // How a network port's server broke the protocol, when that is why.
    const ProtocolBreak& LastProblem() const { return m_master.OpenProblem(); }
    // Called while a network port's connect waits (see CSerialPortBase::SetOpenPump).
    void SetOpenPump(std::function<bool()> pump) { m_master.SetOpenPump(std::move(pump)); }
    // Writes one holding register (the page's address form, see
    // RegisterAddress; the value's low 16 bits); 1 when the device confirmed it.
    int m_F_n_WriteRegister(int address, int value);
    void m_S_ModBusDisconnect();

    // How long a write waits for the device's answer at this speed.
    static std::chrono::milliseconds ResponseTimeout(int baud);

private:
    ModbusMaster m_master;
    ModbusLink m_link;
    int m_deviceId = 1;
    bool m_connected = false;
    int m_lastError = 0;
};
