#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class NetworkBridge;
struct _modbus;

// The Modbus RTU master of the Modbus test page, over libmodbus, on a COM
// port of the port map. It writes single holding registers (function 06) to
// one device and says whether the device confirmed each write. On a network
// port the master works on a pseudo-terminal bridged to it (NetworkBridge),
// the line settings asked of the server.
class CModBus {
public:
    CModBus();
    ~CModBus();  // out of line: NetworkBridge is whole only there
    CModBus(const CModBus&) = delete;
    CModBus& operator=(const CModBus&) = delete;

    // Prepares the line: COM<port> of the port map and its settings.
    void m_S_InitModBusRS485(int port, int baud, char parity, int dataBits, int stopBits);
    // Opens the port for the device with this id, taking it as the serial
    // port does (no one else opens it while the test runs); 1 when it opened.
    int m_F_b_ModBusConnect(int deviceId);
    // The errno of the last connect that failed (ENOENT: no such port; a
    // network port's as CSerialPortBase gives it).
    int LastError() const { return m_lastError; }
    // Called while a network port's connect waits (see CSerialPortBase::SetOpenPump).
    void SetOpenPump(std::function<bool()> pump) { m_openPump = std::move(pump); }
    // Writes one holding register (the page's address form, see
    // RegisterAddress; the value's low 16 bits); 1 when the device confirmed it.
    int m_F_n_WriteRegister(int address, int value);
    void m_S_ModBusDisconnect();

    // How long a write waits for the device's answer at this speed.
    static std::chrono::milliseconds ResponseTimeout(int baud);

private:
    void Close();

    _modbus* m_context = nullptr;
    bool m_connected = false;
    int m_port = 0;
    int m_baud = 0;
    char m_parity = 'N';
    int m_dataBits = 8;
    int m_stopBits = 1;
    std::unique_ptr<NetworkBridge> m_bridge;
    std::function<bool()> m_openPump;
    int m_lastError = 0;
};
