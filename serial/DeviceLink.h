#pragma once

#include "serial/PortLink.h"

#include <memory>
#include <string>

#include <termios.h>

// A serial device on termios: opened exclusively, in raw mode, its earlier
// settings restored when it closes.
class DeviceLink : public PortLink {
public:
    struct Opening {
        std::unique_ptr<DeviceLink> link;  // null when it did not open
        int error = 0;                     // errno of the failure; EINVAL for settings not kept
        unsigned refused = 0;              // LineSetting bits the device did not keep
    };

    // Opens the terminal at `path` with the settings text (LineSettingsText)
    // and `flowControl`'s modem lines.
    static Opening Open(const std::string& path, const std::string& settings, int flowControl);
    ~DeviceLink() override;

    int Descriptor() const override { return m_fd; }
    Received Read(std::uint8_t* buffer, std::size_t size, bool lookForHangUp) override;
    Sent Write(const std::uint8_t* bytes, std::size_t count) override;
    std::optional<std::size_t> OutputQueued() const override;
    void DropOutput() override;
    void WaitSent() override;
    void DropInput() override;

private:
    explicit DeviceLink(int fd, const termios& saved) : m_fd(fd), m_saved(saved) {}

    int m_fd;
    termios m_saved;
};
