// The virtual drive's Modbus slave taking frames from its line: bytes that come
// back to back or after a silence, cut into frames by the silence, and each
// frame judged. The frames are exactly those a plain model of the line cuts
// where a byte began at least the silence after the one before ended, the
// longest-frame limit dropping the longer ones whole; a frame judged served or
// answered with an exception came with a good CRC for the slave or for all, and
// the exception answer is that frame's, with a good CRC.
#include "LinePacer.h"
#include "RtuFramer.h"
#include "RtuRequest.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

namespace {

// Every byte with the time it ended; a frame is every byte up to a silence.
class FramingModel {
public:
    FramingModel(std::chrono::nanoseconds byteTime, std::chrono::nanoseconds silence)
        : m_byteTime(byteTime), m_silence(silence)
    {
    }

    void Receive(std::string_view bytes, DriveClock::time_point start)
    {
        for (char byte : bytes) {
            start += m_byteTime;
            m_bytes.push_back({start, byte});
        }
    }

    // The frames that have ended by now, in order.
    std::deque<RtuFramer::Frame> Ended(DriveClock::time_point now)
    {
        std::deque<RtuFramer::Frame> frames;
        while (!m_bytes.empty()) {
            std::size_t length = 1;
            while (length < m_bytes.size() && m_bytes[length].end - m_byteTime - m_bytes[length - 1].end < m_silence)
                ++length;
            const DriveClock::time_point ended = m_bytes[length - 1].end + m_silence;
            if (ended > now)
                break;
            std::string frame;
            for (std::size_t i = 0; i < length; ++i)
                frame += m_bytes[i].byte;
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(length));
            if (frame.size() <= RtuFramer::maxFrameLength)
                frames.push_back({frame, ended});
        }
        return frames;
    }

    void Clear() { m_bytes.clear(); }

private:
    struct Byte {
        DriveClock::time_point end;
        char byte;
    };
    std::chrono::nanoseconds m_byteTime;
    std::chrono::nanoseconds m_silence;
    std::deque<Byte> m_bytes;
};

void CheckJudgement(const std::string& frame, int slaveId)
{
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    const RequestVerdict verdict = judgeRequest(bytes, slaveId);
    if (verdict == RequestVerdict::Ignored)
        return;
    FUZZ_CHECK(bytes.size() >= 4 && (bytes[0] == slaveId || bytes[0] == 0));
    FUZZ_CHECK(rtuCrc(bytes) == 0);
    if (verdict == RequestVerdict::Served)
        return;
    const std::string answer =
        exceptionAnswer(bytes, verdict == RequestVerdict::NotServed ? illegalFunction : illegalDataValue);
    const std::span answered(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
    FUZZ_CHECK(answered.size() == 5 && answered[0] == bytes[0] && answered[1] == (bytes[1] | 0x80));
    FUZZ_CHECK(rtuCrc(answered) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int slaveId = input.ConsumeIntegralInRange(1, 247);
    const int baud = input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(1, 4'000'000);
    const std::chrono::nanoseconds byteTime = baud == 0 ? std::chrono::nanoseconds() : LinePacer::byteTimeAt(baud);
    const std::chrono::nanoseconds silence = RtuFramer::silenceAt(baud);
    RtuFramer framer(byteTime, silence);
    FramingModel model(byteTime, silence);
    DriveClock::time_point now{std::chrono::hours(1)};
    // When the bytes received last ended: the next begin no earlier.
    DriveClock::time_point lineFree = now;

    while (input.remaining_bytes() > 0) {
        std::optional<RtuFramer::Frame> frame;
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            framer.clear();
            model.Clear();
            continue;
        case 1:
        case 2: {
            // Right after the bytes before them, as long as no look has ended their frame
            // (the drive reads what came before it looks), or now, after a silence of any
            // length: the drive reads no byte that has not begun.
            const bool backToBack = input.ConsumeBool() && lineFree + silence > now;
            const std::string bytes = input.ConsumeRandomLengthString(300);
            const DriveClock::time_point start =
                backToBack
                    ? lineFree
                    : std::max(lineFree, now) + std::chrono::microseconds(input.ConsumeIntegralInRange(0, 5'000));
            now = std::max(now, start);
            frame = framer.receive(bytes, start);
            model.Receive(bytes, start);
            lineFree = start + static_cast<long long>(bytes.size()) * byteTime;
            break;
        }
        default:
            now += std::chrono::nanoseconds(input.ConsumeIntegralInRange<std::int64_t>(0, 50'000'000));
            frame = framer.take(now);
            break;
        }
        std::deque<RtuFramer::Frame> expected = model.Ended(now);
        if (frame) {
            FUZZ_CHECK(!expected.empty() && *frame == expected.front());
            expected.pop_front();
            CheckJudgement(frame->bytes, slaveId);
        }
        // What the framer did not return by now it returns on its next look.
        if (!expected.empty()) {
            const std::optional<RtuFramer::Frame> late = framer.take(now);
            FUZZ_CHECK(late && *late == expected.front());
            expected.pop_front();
        }
        FUZZ_CHECK(expected.empty());
    }
    return 0;
}
