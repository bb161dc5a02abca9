#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <poll.h>

// What an open port talks through: a serial device (DeviceLink) or a server
// on the network that stands for one (NetworkLink). The port's reader thread
// makes every call once the port is open, except those said to be safe from
// the owner's thread. Destroying a link closes it.
class PortLink {
public:
    struct Received {
        std::size_t count = 0;  // data bytes put in the buffer
        bool more = false;      // the link may hold more at once
        bool gone = false;      // the device or the connection went away
        int error = 0;          // why it went, when an errno says it
    };
    struct Sent {
        std::size_t count = 0;  // data bytes taken
        bool blocked = false;   // none could go now: wait until the link is writable
        bool gone = false;
        int error = 0;          // an error other than blocking; `gone` when it ends the link
    };

    virtual ~PortLink() = default;

    // What the reader thread waits on.
    virtual int Descriptor() const = 0;
    // The events it waits for: input, and output while the link has bytes of
    // its own to send.
    virtual short Events() const { return POLLIN; }
    // Sends the link's own bytes when it became writable; false when it is gone.
    virtual bool SendOwn() { return true; }

    // Reads what is there into `buffer`. `lookForHangUp`: the descriptor was
    // signalled and nothing has been read since, so that finding nothing may
    // mean the device hung up.
    virtual Received Read(std::uint8_t* buffer, std::size_t size, bool lookForHangUp) = 0;
    virtual Sent Write(const std::uint8_t* bytes, std::size_t count) = 0;
    // Bytes for the link itself (a network server's settings commands), sent
    // in turn with the data; false when the link is gone.
    virtual bool SendControl(const std::vector<std::uint8_t>&) { return true; }

    // The bytes written that have not left (the device's output buffer, the
    // socket's); nothing when it cannot be asked. Safe from the owner's thread.
    virtual std::optional<std::size_t> OutputQueued() const = 0;
    // Drops what OutputQueued counts, where that can be done.
    virtual void DropOutput() = 0;
    // Waits until the last byte written has left.
    virtual void WaitSent() = 0;
    // Drops what was received and not read yet (a purge before the reader starts).
    virtual void DropInput() = 0;

protected:
    PortLink() = default;
};

// Errors after which a device, or a connection, is gone for good.
inline bool IsDeviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE ||
           error == ECONNRESET || error == ECONNABORTED || error == ETIMEDOUT || error == ENOTCONN ||
           error == EHOSTUNREACH || error == ENETUNREACH || error == ENETDOWN;
}
