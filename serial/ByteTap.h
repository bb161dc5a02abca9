#pragma once

#include <cstddef>
#include <cstdint>

// Sees every byte that crosses the line, both ways, in the order it crosses
// (a session log). Called on the port's reader thread, with each run of
// received bytes and with each write once it is with the device.
class ByteTap {
public:
    virtual void Received(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void Sent(const std::uint8_t* bytes, std::size_t count) = 0;

protected:
    ~ByteTap() = default;
};
