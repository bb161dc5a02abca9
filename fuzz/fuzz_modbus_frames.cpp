// The virtual drive's Modbus side: frames paced through a line of some speed
// in both directions, and the write a frame confirms. The pace lets every byte
// through exactly when a plain model of the line does, in order and unchanged;
// a frame confirms a write exactly when it is a write single register for the
// drive, and the record's line reads back as that write.
#include "LinePacer.h"
#include "RegisterWrite.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <string>

namespace {

// Each byte is through one byte time after it came or after the byte before
// it, whichever is later.
class LineModel {
public:
    explicit LineModel(std::chrono::nanoseconds byteTime) : m_byteTime(byteTime) {}

    void Push(std::string_view bytes, DriveClock::time_point came)
    {
        for (char byte : bytes) {
            m_last = (m_last && *m_last > came ? *m_last : came) + m_byteTime;
            m_waiting.push_back({*m_last, byte});
        }
    }

    std::string TakeDue(DriveClock::time_point now)
    {
        std::string due;
        while (!m_waiting.empty() && m_waiting.front().through <= now) {
            due += m_waiting.front().byte;
            m_waiting.pop_front();
        }
        return due;
    }

    std::optional<DriveClock::time_point> NextDue() const
    {
        if (m_waiting.empty())
            return std::nullopt;
        return m_waiting.front().through;
    }

private:
    struct Byte {
        DriveClock::time_point through;
        char byte;
    };
    std::chrono::nanoseconds m_byteTime;
    std::optional<DriveClock::time_point> m_last;
    std::deque<Byte> m_waiting;
};

void CheckFrame(const std::string& frame, int slaveId)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
    const std::optional<RegisterWrite> write = confirmedWrite({bytes, frame.size()}, slaveId);
    const bool expected = frame.size() == 8 && bytes[0] == slaveId && bytes[1] == 0x06;
    FUZZ_CHECK(write.has_value() == expected);
    if (!write)
        return;
    FUZZ_CHECK(write->address == (bytes[2] << 8 | bytes[3]) && write->value == (bytes[4] << 8 | bytes[5]));
    unsigned address = 0;
    unsigned value = 0;
    char lineEnd = 0;
    FUZZ_CHECK(std::sscanf(recordLine(*write).c_str(), "%u %u%c", &address, &value, &lineEnd) == 3);
    FUZZ_CHECK(address == write->address && value == write->value && lineEnd == '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int slaveId = input.ConsumeIntegralInRange(1, 247);
    std::chrono::nanoseconds byteTime{};
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        break;  // not paced
    case 1:
        byteTime = LinePacer::byteTimeAt(input.ConsumeIntegralInRange(1, 4'000'000));
        break;
    default:
        byteTime = std::chrono::nanoseconds(input.ConsumeIntegralInRange(1, 2'000'000'000));
        break;
    }
    LinePacer pacer(byteTime);
    LineModel model(byteTime);
    DriveClock::time_point now{std::chrono::hours(1)};
    DriveClock::time_point lastCame = now;
    std::string pushed;
    std::string through;

    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            // A frame, or a piece of one, perhaps held back (a reply's turnaround).
            const std::string bytes = input.ConsumeRandomLengthString(16);
            CheckFrame(bytes, slaveId);
            lastCame = std::max(lastCame, now + std::chrono::microseconds(input.ConsumeIntegralInRange(0, 200'000)));
            pacer.push(bytes, lastCame);
            model.Push(bytes, lastCame);
            pushed += bytes;
        } else {
            now += std::chrono::nanoseconds(input.ConsumeIntegralInRange<std::int64_t>(0, 3'000'000'000));
            const std::string due = pacer.takeDue(now);
            FUZZ_CHECK(due == model.TakeDue(now));
            through += due;
        }
        FUZZ_CHECK(pacer.nextDue() == model.NextDue());
        FUZZ_CHECK(pacer.isEmpty() == !model.NextDue().has_value());
    }
    FUZZ_CHECK(pushed.starts_with(through));
    return 0;
}
