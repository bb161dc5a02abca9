#pragma once

#include "modbus/ModbusLink.h"
#include "modbus/ModbusPdu.h"
#include "modbus/ModbusReply.h"
#include "serial/ProtocolBreak.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class NetworkBridge;
struct _modbus;
struct ModbusWrite;

// The program's Modbus master, over libmodbus: requests one at a time, on a
// link of its own. An RTU link works on any COM port of the port map: a
// device, or a network port (tcp://, rfc2217://) through a pseudo-terminal
// bridged to it (NetworkBridge), its line settings asked of the server.
// On a serial line each request waits out the silence of 3.5 characters
// after the exchange before it (unless the link says otherwise), so every
// device on the bus sees where one frame ends; what is still waiting in the
// input then (a late answer to an earlier request) is dropped, so it is
// never taken for this one's answer.
// Each answer is checked against its request (ReadAnswer). A port that fails
// under a request is closed, and opened again by the next request; the
// master holds a device exclusively while it is open.
class ModbusMaster {
public:
    ModbusMaster();
    ~ModbusMaster();  // out of line: NetworkBridge is whole only there
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // Takes the link and opens it: 0, or why it did not open: the system's
    // error number, or for a network port what CSerialPortBase gives.
    int Open(const ModbusLink& link);
    // Closes the link and forgets it: requests fail until the next Open.
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    const ModbusLink& Link() const { return m_link; }
    // Why the link last failed to open (0: it did not); ENOENT for a COM
    // name the port map lacks.
    int OpenError() const { return m_openError; }
    // How a network port's server broke the protocol, when that is why the
    // link last failed to open.
    const ProtocolBreak& OpenProblem() const { return m_openProblem; }
    // Called about every 10 ms while a network port's open waits for its
    // server; false gives the wait up (see CSerialPortBase::SetOpenPump).
    void SetOpenPump(std::function<bool()> pump) { m_openPump = std::move(pump); }

    // A read of function 01 to 04.
    ModbusReply Read(int id, int function, int address, int count);
    ModbusReply Write(const ModbusWrite& write);
    // A short request for the bus scan: one holding register at 0, waiting
    // `limit` for the answer. Any answer, an exception too, shows the id is there.
    ModbusReply Probe(int id, std::chrono::milliseconds limit);

private:
    int Connect();
    // The libmodbus master on the link's device, or on the bridge to its
    // network port; nullptr, m_openError saying why, when it did not open.
    _modbus* NewRtuContext();
    void Drop();
    // Opens the link again after a failure; false (the reply says why) when
    // it does not open.
    bool Ready(int id, std::chrono::milliseconds limit, ModbusReply* failed);
    ModbusReply Exchange(int id, const ModbusPdu& request);
    bool Send(int id, const ModbusPdu& request);
    ModbusReply Failed(int error);

    ModbusLink m_link;
    bool m_linked = false;
    _modbus* m_context = nullptr;
    std::unique_ptr<NetworkBridge> m_bridge;
    std::function<bool()> m_openPump;
    int m_openError = 0;
    ProtocolBreak m_openProblem;
    std::uint16_t m_transaction = 0;  // Modbus TCP's, of the last request
    std::chrono::microseconds m_limit{0};
    std::chrono::steady_clock::time_point m_quietFrom{};
};
