/*
 * Builds request units byte by byte and judges an answer by the bytes of the request it belongs
 * to. ReadAnswer settles exceptions and foreign function codes first, then leaves reads to
 * ReadValues and compares writes itself. Requests are built as given: ranges, and a write having
 * at least one value, are the caller's to ensure.
 */
#include "modbus/ModbusPdu.h"

#include "modbus/PollRow.h"

#include <algorithm>

namespace {

// A refused request comes back with this bit set in its function code: 03 returns as 83.
constexpr std::uint8_t kExceptionBit = 0x80;

void AppendWord(ModbusPdu& pdu, int word)
{
    // High byte first: 300 goes out as 01 2C. Bits above the low 16 are dropped.
    pdu.push_back(std::uint8_t(word >> 8));
    pdu.push_back(std::uint8_t(word));
}

// The caller makes sure that at + 1 is still inside the bytes.
int WordAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] << 8 | bytes[at + 1];
}

ModbusReply Bad()
{
    ModbusReply reply;
    reply.outcome = ModbusOutcome::BadAnswer;
    return reply;
}

// The values a read's answer brings: its byte count must be that of the
// count asked for, and the answer no longer than that.
ModbusReply ReadValues(const ModbusPdu& request, std::span<const std::uint8_t> answer)
{
    const bool bits = IsBitFunction(request[0]);
    const int count = WordAt(request, 3);
    // Bits are packed eight to a byte and rounded up: 10 coils take 2 bytes, 10 registers take 20.
    const std::size_t bytes = bits ? std::size_t(count + 7) / 8 : std::size_t(count) * 2;
    // The size is compared first, so answer[1] exists when it is read and the loop below stays
    // inside the answer.
    if (answer.size() != 2 + bytes || answer[1] != bytes)
        return Bad();
    ModbusReply reply;
    reply.outcome = ModbusOutcome::Answered;
    reply.values.resize(std::size_t(count));
    // The lowest bit comes first: coil 9 is bit 1 of answer[3].
    for (std::size_t i = 0; i < reply.values.size(); ++i)
        reply.values[i] = std::uint16_t(bits ? (answer[2 + i / 8] >> (i % 8)) & 1 : WordAt(answer, 2 + 2 * i));
    return reply;
}

}  // namespace

ModbusPdu ReadRequest(int function, int address, int count)
{
    ModbusPdu pdu{std::uint8_t(function)};
    AppendWord(pdu, address);
    AppendWord(pdu, count);
    return pdu;
}

ModbusPdu WriteRequest(const ModbusWrite& write)
{
    const int function = write.Function();
    ModbusPdu pdu{std::uint8_t(function)};
    AppendWord(pdu, write.address);
    if (function == 5 || function == 6) {
        AppendWord(pdu, function == 5 ? (write.values.front() != 0 ? 0xFF00 : 0) : write.values.front());
        return pdu;
    }
    AppendWord(pdu, int(write.values.size()));
    if (function == 15) {
        pdu.push_back(std::uint8_t((write.values.size() + 7) / 8));
        // back() is the byte count just added, so that many zero bytes follow and the loop only
        // has to set the coils that are on. They start at index 6, after function, address, count
        // and byte count.
        pdu.resize(pdu.size() + pdu.back());
        for (std::size_t i = 0; i < write.values.size(); ++i) {
            if (write.values[i] != 0)
                pdu[6 + i / 8] |= std::uint8_t(1 << (i % 8));
        }
        return pdu;
    }
    pdu.push_back(std::uint8_t(2 * write.values.size()));
    for (const std::uint16_t value : write.values)
        AppendWord(pdu, value);
    return pdu;
}

ModbusReply ReadAnswer(const ModbusPdu& request, std::span<const std::uint8_t> answer)
{
    if (answer.empty())
        return Bad();
    const std::uint8_t function = request[0];
    // Must come before the comparison of function codes, which would reject an exception as a bad
    // answer.
    if (answer[0] == (function | kExceptionBit)) {
        if (answer.size() != 2)
            return Bad();
        ModbusReply reply;
        reply.outcome = ModbusOutcome::Exception;
        reply.exception = answer[1];
        return reply;
    }
    if (answer[0] != function)
        return Bad();
    if (function <= kReadInputRegisters)
        return ReadValues(request, answer);
    // A write's answer is the request's first five bytes: all of a single
    // write, the address and count of a multiple one.
    const std::size_t echoed = 5;
    // The length is checked first, which keeps the comparison within the request.
    if (answer.size() != echoed || !std::equal(answer.begin(), answer.end(), request.begin()))
        return Bad();
    ModbusReply reply;
    reply.outcome = ModbusOutcome::Answered;
    return reply;
}
