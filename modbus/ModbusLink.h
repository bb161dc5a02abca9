#pragma once

#include <QString>

// Where the master reaches its devices: a serial line (RTU) on a COM port of
// the port map with its settings, or a Modbus TCP gateway; and how long a
// request waits for its answer.
struct ModbusLink {
    enum class Kind { Rtu, Tcp };

    Kind kind = Kind::Rtu;
    int port = 1;  // COM<port>
    int baud = 9600;
    char parity = 'N';  // N, E or O
    int dataBits = 8;
    int stopBits = 1;
    QString host;  // a name or an address
    int tcpPort = 502;
    int responseMs = 1000;
    // On a serial line, each request waits out the silence of 3.5 characters
    // after the exchange before it. The Modbus page's stress test writes
    // back to back instead, as fast as libmodbus itself.
    bool silenceBetween = true;

    bool operator==(const ModbusLink&) const = default;

    // The time one character takes on the line, in microseconds: start bit,
    // data, parity and stop bits.
    double CharacterMicroseconds() const;
};

inline constexpr int kModbusBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Why the master cannot use these settings; empty when it can.
QString LinkProblem(const ModbusLink& link);
// "COM3 38400 8N1", "192.168.1.10:502".
QString LinkText(const ModbusLink& link);
