#pragma once

#include "modbus/ModbusLink.h"
#include "modbus/ModbusReply.h"

#include <chrono>

struct _modbus;
struct ModbusWrite;

// The master's requests over libmodbus, one at a time, on a link of its own.
// On a serial line each request waits out the silence of 3.5 characters
// after the exchange before it, so every device on the bus sees where one
// frame ends; what is still waiting in the input then (a late answer to an
// earlier request) is dropped, so it is never taken for this one's answer.
// A port that fails under a request is closed, and opened again by the next
// request; the master holds its port exclusively while it is open.
class ModbusMaster {
public:
    ModbusMaster() = default;
    ~ModbusMaster();
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // Takes the link and opens it: 0, or the system's error number.
    int Open(const ModbusLink& link);
    // Closes the link and forgets it: requests fail until the next Open.
    void Close();
    bool IsOpen() const { return m_context != nullptr; }
    const ModbusLink& Link() const { return m_link; }
    // Why the link last failed to open (0: it did not); ENOENT for a COM
    // name the port map lacks.
    int OpenError() const { return m_openError; }

    // A read of function 01 to 04.
    ModbusReply Read(int id, int function, int address, int count);
    ModbusReply Write(const ModbusWrite& write);
    // A short request for the bus scan: one holding register at 0, waiting
    // `limit` for the answer. Any answer, an exception too, shows the id is there.
    ModbusReply Probe(int id, std::chrono::milliseconds limit);

private:
    int Connect();
    void Drop();
    // Opens the link again after a failure; false (the reply says why) when
    // it does not open.
    bool Ready(int id, std::chrono::milliseconds limit, ModbusReply* failed);
    ModbusReply Finish(int result);

    ModbusLink m_link;
    bool m_linked = false;
    _modbus* m_context = nullptr;
    int m_openError = 0;
    std::chrono::microseconds m_limit{0};
    std::chrono::steady_clock::time_point m_quietFrom{};
};
