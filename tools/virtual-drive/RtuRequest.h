#pragma once

#include <cstdint>
#include <span>
#include <string>

// The CRC of Modbus RTU over `bytes`; a frame carries it low byte first.
std::uint16_t rtuCrc(std::span<const std::uint8_t> bytes);

// What the drive's slave makes of a whole frame from its line (slave address, function,
// data, CRC).
enum class RequestVerdict {
    // Shorter than a request, a bad CRC, or for another slave: no answer, nothing done.
    Ignored,
    // A function the slave serves (01 to 06, 0F, 10, 11, 16, 17), exactly as long as that
    // function and its byte count say: answered as libmodbus answers it.
    Served,
    // Any other function: exception 01 (illegal function).
    NotServed,
    // A function the slave serves, but longer or shorter than its form: exception 03
    // (illegal data value), since the values cannot be read from it.
    Malformed,
};

// A frame for every slave (address 0) is judged as one for `slaveId`; whatever it asks,
// it gets no answer.
RequestVerdict judgeRequest(std::span<const std::uint8_t> frame, int slaveId);

inline constexpr std::uint8_t illegalFunction = 0x01;
inline constexpr std::uint8_t illegalDataValue = 0x03;

// The exception answer with `code` to a request (its slave address and function first),
// CRC included. The function is answered with its top bit set, also one that had it set
// already, which no master sends as a request.
std::string exceptionAnswer(std::span<const std::uint8_t> request, std::uint8_t code);
