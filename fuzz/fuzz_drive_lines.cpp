// The virtual drive's side of the line: bytes in arbitrary pieces, time
// passing, lost lines and fault modes. The drive answers the same however its
// bytes are cut into pieces; its line assembly keeps exactly the lines a plain
// split keeps; the parameter block it sends reads back in the configurator.
#include "DriveLogic.h"
#include "LineAssembler.h"

#include "core/ParameterList.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The lines of `bytes` up to their LF, but for those longer than the limit.
std::vector<std::string> ExpectedLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (std::size_t lineFeed; (lineFeed = bytes.find('\n')) != std::string_view::npos;) {
        if (lineFeed + 1 <= LineAssembler::maxLineLength)
            lines.emplace_back(bytes.substr(0, lineFeed + 1));
        bytes.remove_prefix(lineFeed + 1);
    }
    return lines;
}

// One drive fed whole chunks, its twin the same chunks in pieces.
struct Twins {
    DriveLogic whole;
    DriveLogic pieces;

    void Receive(const std::string& chunk, const std::vector<std::size_t>& cuts, DriveClock::time_point now)
    {
        const DriveLogic::Output expected = whole.receive(chunk, now);
        if (expected.hungUpAfter)
            FUZZ_CHECK(*expected.hungUpAfter <= chunk.size());
        std::string reply;
        std::vector<Transfer> transfers;
        std::optional<std::size_t> hungUpAfter;
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            if (cut < from || hungUpAfter)
                continue;
            DriveLogic::Output piece = pieces.receive(std::string_view(chunk).substr(from, cut - from), now);
            reply += piece.reply;
            transfers.insert(transfers.end(), piece.transfers.begin(), piece.transfers.end());
            if (piece.hungUpAfter)
                hungUpAfter = from + *piece.hungUpAfter;
            from = cut;
        }
        FUZZ_CHECK(hungUpAfter == expected.hungUpAfter);
        FUZZ_CHECK(transfers == expected.transfers);
        // A hang-up loses the answers of the whole read; pieces read before it were answered.
        if (!hungUpAfter)
            FUZZ_CHECK(reply == expected.reply);
    }

    void Tick(DriveClock::time_point now)
    {
        const DriveLogic::Output expected = whole.tick(now);
        const DriveLogic::Output got = pieces.tick(now);
        FUZZ_CHECK(got.reply == expected.reply && got.transfers == expected.transfers);
    }
};

// Asked for its parameters, the drive sends a block that the configurator
// reads strictly, every parameter once, in the form it would write itself.
void CheckParameterBlock(DriveLogic drive, DriveClock::time_point now)
{
    drive.lineLost();
    const std::string reply = drive.receive("ULC\r\n", now).reply;
    const std::size_t open = reply.find('{');
    if (open == std::string::npos)
        return;  // the loader, or a silent drive
    const QByteArray block = QByteArray::fromStdString(reply.substr(open));
    const ParameterListReading reading = ReadParameterList(block);
    FUZZ_CHECK(reading.ok);
    FUZZ_CHECK(reading.parameters.size() == ParameterTable::last);
    for (int n = ParameterTable::first; n <= ParameterTable::last; ++n)
        FUZZ_CHECK(reading.parameters[n - 1].number == n);
    FUZZ_CHECK(ParameterBlockText(reading.parameters) == block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    DriveBehaviour behaviour;
    behaviour.startInLoader = input.ConsumeBool();
    behaviour.neverFinish = input.ConsumeBool();
    behaviour.silent = input.ConsumeBool() && input.ConsumeBool();
    Twins twins{DriveLogic(behaviour), DriveLogic(behaviour)};
    DriveClock::time_point now{std::chrono::hours(1)};
    LineAssembler assembler;
    std::string received;
    std::vector<std::string> assembled;
    int longLines = 0;

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
        case 1: {
            std::string chunk = input.ConsumeRandomLengthString(256);
            if (longLines < 2 && input.ConsumeBool() && input.ConsumeBool()) {
                // A line beyond the limit, or just within it; two an input
                // keep the input quick.
                ++longLines;
                constexpr std::size_t limit = LineAssembler::maxLineLength;
                const std::size_t length = input.ConsumeIntegralInRange(limit - 2, limit + 2);
                chunk = std::string(length - 1, chunk.empty() ? 'x' : chunk[0]) + '\n' + chunk;
            }
            std::vector<std::size_t> cuts;
            for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n)
                cuts.push_back(input.ConsumeIntegralInRange<std::size_t>(0, chunk.size()));
            cuts.push_back(chunk.size());
            twins.Receive(chunk, cuts, now);

            received += chunk;
            for (std::string_view bytes = chunk; !bytes.empty();) {
                if (std::optional<std::string> line = assembler.take(bytes))
                    assembled.push_back(std::move(*line));
            }
            break;
        }
        case 2:
            now += std::chrono::milliseconds(input.ConsumeIntegralInRange(0, 1000));
            twins.Tick(now);
            break;
        case 3: {
            const bool garbled = input.ConsumeBool();
            twins.whole.setGarbled(garbled);
            twins.pieces.setGarbled(garbled);
            break;
        }
        case 4: {
            std::optional<int> lines;
            if (input.ConsumeBool())
                lines = input.ConsumeIntegralInRange(1, 5);
            twins.whole.hangUpInNextTransfer(lines);
            twins.pieces.hangUpInNextTransfer(lines);
            break;
        }
        default:
            twins.whole.lineLost();
            twins.pieces.lineLost();
            break;
        }
    }
    FUZZ_CHECK(assembled == ExpectedLines(received));
    CheckParameterBlock(twins.whole, now);
    return 0;
}
