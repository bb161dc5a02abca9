#pragma once

#include <string>
#include <string_view>

#include <termios.h>

// The settings text a port is opened with: "%d,%c,%d,%d" with baud, parity
// letter, data bits and stop bits, then ",x" for XON/XOFF (flow control 1) or
// ",p" for hardware handshake (flow control 2), nothing for none (0).
std::string LineSettingsText(int baud, char parity, int dataBits, int stopBits, int flowControl);

// Raw mode with reads that return at once; no flow control of any kind, the
// modem lines ignored. Every other option keeps the driver's value.
void PrepareRawTermios(termios& settings);

// Applies a settings text to `settings`. A text that is not one (unknown
// baud rate, parity letter, data or stop bits, suffix) changes nothing and
// gives false. Parity: N none, E even, O odd, M mark, S space.
bool ApplyLineSettingsText(termios& settings, std::string_view text);

// The line settings a device can keep other than it was given them. A
// network server is also asked for the modem lines a local port asserts
// (DTR, and RTS without the hardware handshake).
enum LineSetting : unsigned {
    kLineSpeed = 1,
    kLineDataBits = 2,
    kLineParity = 4,
    kLineStopBits = 8,
    kLineFlowControl = 16,
    kLineDtr = 32,
    kLineRts = 64,
};

// Which of the line settings `wanted` holds the device did not keep: the
// settings read back after setting them are `kept`. A bit set of LineSetting.
unsigned RefusedLineSettings(const termios& wanted, const termios& kept);
