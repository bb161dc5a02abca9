/*
 * Recognises the register write in a whole RTU frame and formats it as a line of text.
 */
#include "RegisterWrite.h"

namespace {

constexpr std::uint8_t writeSingleRegister = 0x06;
// Slave address, function, address, value and CRC.
constexpr std::size_t writeFrameSize = 8;

std::uint16_t wordAt(std::span<const std::uint8_t> frame, std::size_t offset)
{
    // The high byte comes first: 0x01 0x2C gives 1 * 256 + 44 = 300.
    return static_cast<std::uint16_t>(frame[offset] << 8 | frame[offset + 1]);
}

}

std::optional<RegisterWrite> confirmedWrite(std::span<const std::uint8_t> frame, int slaveId)
{
    // The size is tested first, which keeps every index used here within the frame.
    if (frame.size() != writeFrameSize || frame[0] != slaveId || frame[1] != writeSingleRegister)
        return std::nullopt;
    return RegisterWrite { wordAt(frame, 2), wordAt(frame, 4) };
}

std::string recordLine(RegisterWrite write)
{
    return std::to_string(write.address) + ' ' + std::to_string(write.value) + '\n';
}
