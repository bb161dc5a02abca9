/*
 * Converts line settings between their text form and termios flags, without touching a device.
 * DeviceLink::Open shows the order: PrepareRawTermios lays the base, ApplyLineSettingsText writes
 * the parsed values over it, and RefusedLineSettings compares what was set with what the driver
 * reads back. Running PrepareRawTermios last would undo the text's choices, as it resets character
 * size, parity and flow control.
 */
#include "serial/LineSettings.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

std::string LineSettingsText(int baud, char parity, int dataBits, int stopBits, int flowControl)
{
    // Three ints of at most 11 characters, one letter and three commas make 37 characters, so 64
    // is enough.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%c,%d,%d", baud, parity, dataBits, stopBits);
    std::string result = text;
    if (flowControl == 1)
        result += ",x";
    else if (flowControl == 2)
        result += ",p";
    return result;
}

void PrepareRawTermios(termios& settings)
{
    cfmakeraw(&settings);
    // CLOCAL ignores the modem lines, and CREAD switches the receiver on; without it no input
    // arrives.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at zero a read returns 0 when nothing has arrived, which DeviceLink::Read takes as
    // no data rather than as the end.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

namespace {

// The B constants are codes, not necessarily the rates as numbers, hence the pairs. A rate missing
// here is rejected by ApplyLineSettingsText.
constexpr std::array<std::pair<int, speed_t>, 24> kSpeeds{{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {2000000, B2000000},
}};

// Empty fields are kept: "9600,,8,1" gives four, and an empty text gives one. The views point into
// the text, which has to outlive them.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

bool ParseInt(std::string_view field, int& value)
{
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be used up, so "8x", " 8" and an empty field fail, as does a number too
    // large for int.
    return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

unsigned RefusedLineSettings(const termios& wanted, const termios& kept)
{
    // Compares only the masked bits. If 8N1 was wanted and 7E1 was kept, CSIZE and PARENB differ,
    // and the result is 2 + 4 = 6.
    const auto differs = [&](tcflag_t termios::*field, tcflag_t mask) {
        return (wanted.*field & mask) != (kept.*field & mask);
    };
    unsigned refused = 0;
    if (cfgetospeed(&wanted) != cfgetospeed(&kept) || cfgetispeed(&wanted) != cfgetispeed(&kept))
        refused |= kLineSpeed;
    if (differs(&termios::c_cflag, CSIZE))
        refused |= kLineDataBits;
    // Without PARENB the other parity bits say nothing.
    if (differs(&termios::c_cflag, PARENB) || ((wanted.c_cflag & PARENB) && differs(&termios::c_cflag, PARODD | CMSPAR)))
        refused |= kLineParity;
    if (differs(&termios::c_cflag, CSTOPB))
        refused |= kLineStopBits;
    if (differs(&termios::c_cflag, CRTSCTS) || differs(&termios::c_iflag, IXON | IXOFF))
        refused |= kLineFlowControl;
    return refused;
}

bool ApplyLineSettingsText(termios& settings, std::string_view text)
{
    const std::vector<std::string_view> fields = SplitFields(text);
    if (fields.size() != 4 && fields.size() != 5)
        return false;

    int baud = 0;
    int dataBits = 0;
    int stopBits = 0;
    if (!ParseInt(fields[0], baud) || !ParseInt(fields[2], dataBits) || !ParseInt(fields[3], stopBits))
        return false;

    // Zero can mark "not found" because the table has no entry for B0, the hang-up speed.
    speed_t speed = 0;
    for (const auto& [rate, constant] : kSpeeds) {
        if (rate == baud)
            speed = constant;
    }
    if (speed == 0)
        return false;

    tcflag_t size = 0;
    switch (dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }
    if (stopBits != 1 && stopBits != 2)
        return false;

    if (fields[1].size() != 1)
        return false;
    tcflag_t parity = 0;
    switch (fields[1][0]) {
    case 'N': case 'n': parity = 0; break;
    case 'E': case 'e': parity = PARENB; break;
    case 'O': case 'o': parity = PARENB | PARODD; break;
    // With CMSPAR the parity bit is fixed, and PARODD selects mark (1) rather than space (0).
    case 'M': case 'm': parity = PARENB | CMSPAR | PARODD; break;
    case 'S': case 's': parity = PARENB | CMSPAR; break;
    default: return false;
    }

    int flowControl = 0;
    // The suffix is case-sensitive, and a trailing comma fails too, as it makes an empty fifth
    // field.
    if (fields.size() == 5) {
        if (fields[4] == "x")
            flowControl = 1;
        else if (fields[4] == "p")
            flowControl = 2;
        else
            return false;
    }

    // Changes start only here, after every field has passed, so a rejected text leaves the
    // settings untouched.
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    // The old bits have to go first: CS7 merged into the CS8 left by cfmakeraw would still read as
    // CS8 on Linux.
    settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    settings.c_cflag |= size | parity | (stopBits == 2 ? CSTOPB : 0) | (flowControl == 2 ? CRTSCTS : 0);
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flowControl == 1)
        settings.c_iflag |= IXON | IXOFF;
    return true;
}
