// What a Modbus device answered, against the request it answers
// (ReadAnswer): the first byte picks the request's function, the second its
// count, the rest is the answer's unit. The reply is what a plain reading of
// the rules gives: an exception of any code for an answer of the request's
// function with the exception bit and one byte more; a read's values, one for
// each asked for, from an answer of exactly the byte count asked for; a
// write confirmed by an answer that is its first five bytes; anything else a
// bad answer, never a time-out or a port failure.
#include "modbus/ModbusPdu.h"
#include "modbus/PollRow.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kFunctions[] = {1, 2, 3, 4, 5, 6, 15, 16};

ModbusPdu RequestFor(int function, int count)
{
    if (function <= kReadInputRegisters)
        return ReadRequest(function, 0x1234, std::clamp(count, 1, ReadLimit(function)));
    ModbusWrite write{7, function == 5 || function == 15, 0x0102, {}, function >= 15};
    const int values = function >= 15 ? std::clamp(count, 1, 120) : 1;
    for (int i = 0; i < values; ++i)
        write.values.push_back(std::uint16_t(i % 3 == 0 ? 1 : 0x0100 * i + i));
    return WriteRequest(write);
}

ModbusReply Expected(const ModbusPdu& request, const std::vector<std::uint8_t>& answer)
{
    ModbusReply reply;
    reply.outcome = ModbusOutcome::BadAnswer;
    const int function = request[0];
    if (answer.size() == 2 && answer[0] == function + 0x80) {
        reply.outcome = ModbusOutcome::Exception;
        reply.exception = answer[1];
        return reply;
    }
    if (answer.empty() || answer[0] != function)
        return reply;
    if (function > kReadInputRegisters) {
        if (answer.size() == 5 && std::equal(answer.begin(), answer.end(), request.begin()))
            reply.outcome = ModbusOutcome::Answered;
        return reply;
    }
    const int count = request[3] * 256 + request[4];
    const bool bits = function <= kReadDiscreteInputs;
    const std::size_t bytes = bits ? std::size_t(count / 8 + (count % 8 != 0)) : std::size_t(2 * count);
    if (answer.size() != bytes + 2 || answer[1] != bytes)
        return reply;
    reply.outcome = ModbusOutcome::Answered;
    for (int i = 0; i < count; ++i) {
        if (bits)
            reply.values.push_back((answer[2 + std::size_t(i / 8)] & (1 << (i % 8))) ? 1 : 0);
        else
            reply.values.push_back(std::uint16_t(answer[2 + 2 * std::size_t(i)] * 256 + answer[3 + 2 * std::size_t(i)]));
    }
    return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int function = kFunctions[data[0] % std::size(kFunctions)];
    const ModbusPdu request = RequestFor(function, data[1] * 8 + (data[0] >> 3));
    FUZZ_CHECK(request[0] == function);
    const std::vector<std::uint8_t> answer(data + 2, data + size);
    const ModbusReply reply = ReadAnswer(request, answer);
    const ModbusReply expected = Expected(request, answer);
    FUZZ_CHECK(reply.outcome == expected.outcome);
    FUZZ_CHECK(reply.exception == expected.exception);
    FUZZ_CHECK(reply.values == expected.values);
    FUZZ_CHECK(reply.error == 0);
    return 0;
}
