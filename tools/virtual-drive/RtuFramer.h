#pragma once

#include "DriveLogic.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Cuts what comes on a Modbus RTU line into frames as a slave on it does: by silence. A
// frame ends once the line has been quiet for 3.5 characters after its last byte; the
// next byte then starts a new one. A frame longer than the longest RTU frame is dropped
// whole when it ends, and only that much of it is ever kept, so a peer that never falls
// silent costs no memory.
class RtuFramer {
public:
    static constexpr std::size_t maxFrameLength = 256;

    struct Frame {
        std::string bytes;
        // When the silence after it was complete: the earliest a slave knows it has ended.
        DriveClock::time_point ended;

        bool operator==(const Frame&) const = default;
    };

    // With no byte time, bytes take no time on the line.
    RtuFramer(std::chrono::nanoseconds byteTime, std::chrono::nanoseconds silence);

    // The silence that ends a frame on a line of `baud` (0: unpaced): 3.5 characters, and
    // 1.75 ms above 19200 baud, where 3.5 characters would ask more of a slave's timer
    // than it can give.
    static std::chrono::nanoseconds silenceAt(int baud);

    // Bytes that came one right after the other, the first beginning at `start` (no
    // earlier than the last byte before them ended). Returns the frame before them when
    // a silence lay between.
    std::optional<Frame> receive(std::string_view bytes, DriveClock::time_point start);
    // The frame whose silence is complete by now.
    std::optional<Frame> take(DriveClock::time_point now);
    // When the frame coming now ends if nothing more comes.
    std::optional<DriveClock::time_point> frameEnd() const;
    // The line is gone, and with it the frame it was bringing.
    void clear();

private:
    std::optional<Frame> end();

    std::chrono::nanoseconds m_byteTime;
    std::chrono::nanoseconds m_silence;
    std::string m_bytes;
    bool m_overlong = false;
    // When the last byte of the frame coming now ended; none between frames.
    std::optional<DriveClock::time_point> m_lastByteEnd;
};
