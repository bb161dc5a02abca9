#pragma once

#include "modbus/ModbusReply.h"

#include <cstdint>
#include <span>
#include <vector>

struct ModbusWrite;

// The master's requests as protocol data units (the function code and what
// follows it, without the id, the TCP header or the CRC), and what an
// answer's unit says of its request. The same on a serial line and over TCP.
using ModbusPdu = std::vector<std::uint8_t>;

// A read of function 01 to 04.
ModbusPdu ReadRequest(int function, int address, int count);
// A write of function 05, 06, 15 or 16 (as the write's Function says); a coil
// that is on goes out as FF00.
ModbusPdu WriteRequest(const ModbusWrite& write);

// How the device answered `request` with `answer`: an exception of any code;
// a read's values, when the answer brings exactly those asked for; a write
// confirmed only when the answer echoes it (05 and 06: the address and the
// value written, 15 and 16: the address and the count). Anything else is a
// bad answer.
ModbusReply ReadAnswer(const ModbusPdu& request, std::span<const std::uint8_t> answer);
