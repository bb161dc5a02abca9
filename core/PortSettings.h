#pragma once

// What a port is opened with: COM<portNumber> of the port map and its line
// settings. Parity is a letter (N, E, O, M, S); flow control 0 none,
// 1 XON/XOFF, 2 hardware.
struct PortSettings {
    int portNumber = 0;
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
    int flowControl = 1;

    bool operator==(const PortSettings&) const = default;
};

// The drive's firmware loader talks at `baud` with XON/XOFF, whatever flow
// control the port had; the other settings stay.
inline PortSettings AtLoaderSpeed(PortSettings settings, int baud)
{
    settings.baud = baud;
    settings.flowControl = 1;
    return settings;
}
