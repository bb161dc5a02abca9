#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// One holding register written with Modbus function 06 (write single register).
struct RegisterWrite
{
    // As on the wire: counted from 0.
    std::uint16_t address;
    std::uint16_t value;

    bool operator==(const RegisterWrite &) const = default;
};

// The write that the drive, as slave `slaveId`, confirms for a whole RTU frame (slave
// address, function, data, CRC) that came in with a good CRC: a write single register
// addressed to it. A write sent to all slaves (address 0) is carried out but never
// confirmed, and every other request confirms no write.
std::optional<RegisterWrite> confirmedWrite(std::span<const std::uint8_t> frame, int slaveId);

// The write as a line of the record: "<address> <value>\n", both in decimal.
std::string recordLine(RegisterWrite write);
