/*
 * Sorts a whole received frame by whether and how it can be answered, and builds the exception
 * answer for a refused one. judgeRequest checks the shortest length and the address, then the CRC,
 * and only then looks up the function and compares the frame's length with its form. A damaged
 * frame, or one for another slave, is therefore ignored before its function is considered.
 */
#include "RtuRequest.h"

#include <cstddef>
#include <iterator>
#include <optional>

namespace {

constexpr std::uint8_t broadcastAddress = 0;
// Slave address, function and CRC: the shortest request there is.
constexpr std::size_t shortestRequest = 4;

// The length a request of `function` has: its fixed part and, for the functions that
// carry values, as many more bytes as the byte count at `countAt` says.
struct RequestForm {
    std::uint8_t function;
    std::size_t fixedLength;
    std::optional<std::size_t> countAt;
};

constexpr RequestForm forms[] = {
    {0x01, 8, {}}, {0x02, 8, {}}, {0x03, 8, {}}, {0x04, 8, {}},  {0x05, 8, {}},  {0x06, 8, {}},
    {0x0f, 9, 6},  {0x10, 9, 6},  {0x11, 4, {}}, {0x16, 10, {}}, {0x17, 13, 10},
};

const RequestForm* formOf(std::uint8_t function)
{
    for (const RequestForm& form : forms) {
        if (form.function == function)
            return &form;
    }
    return nullptr;
}

bool hasItsLength(std::span<const std::uint8_t> frame, const RequestForm& form)
{
    if (!form.countAt)
        return frame.size() == form.fixedLength;
    // The first test keeps the byte count inside the frame before it is read. For function 0x10
    // with a count of 4 at index 6, the frame must be 9 + 4 = 13 bytes long.
    return frame.size() > *form.countAt && frame.size() == form.fixedLength + frame[*form.countAt];
}

} // namespace

std::uint16_t rtuCrc(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0xffff;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xa001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

RequestVerdict judgeRequest(std::span<const std::uint8_t> frame, int slaveId)
{
    if (frame.size() < shortestRequest || (frame[0] != slaveId && frame[0] != broadcastAddress))
        return RequestVerdict::Ignored;
    const std::size_t crcAt = frame.size() - 2;
    // The CRC travels low byte first, so the last byte of the frame is its high half.
    if (rtuCrc(frame.first(crcAt)) != (frame[crcAt] | frame[crcAt + 1] << 8))
        return RequestVerdict::Ignored;
    const RequestForm* form = formOf(frame[1]);
    if (!form)
        return RequestVerdict::NotServed;
    return hasItsLength(frame, *form) ? RequestVerdict::Served : RequestVerdict::Malformed;
}

std::string exceptionAnswer(std::span<const std::uint8_t> request, std::uint8_t code)
{
    // The request must hold at least two bytes. The high bit set in the function marks an
    // exception: 0x03 goes back as 0x83.
    const std::uint8_t body[] = {request[0], static_cast<std::uint8_t>(request[1] | 0x80), code};
    const std::uint16_t crc = rtuCrc(body);
    std::string answer(std::begin(body), std::end(body));
    answer += static_cast<char>(crc & 0xff);
    answer += static_cast<char>(crc >> 8);
    return answer;
}
