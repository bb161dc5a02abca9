/*
 * Turns a LineRequest into telnet subnegotiations and checks the server's replies against the
 * values sent. Ask stores the requested values, marks the settings as waiting and returns the
 * bytes to send. Take decodes one reply and hands the comparison to Answer, which clears the
 * waiting bit and, on a mismatch, sets the refused bit. Ask has to run first: until then no bit is
 * waiting and replies change nothing.
 */
#include "serial/ComPortControl.h"

#include "serial/LineSettings.h"
#include "serial/TelnetStream.h"

using namespace comport;

namespace {

constexpr std::uint8_t kDtrOn = 8;
constexpr std::uint8_t kRtsOn = 11;

// Any letter not listed, 'N' among them, goes out as 1, no parity.
std::uint8_t ParityValue(char parity)
{
    switch (parity) {
    case 'O': case 'o': return 2;
    case 'E': case 'e': return 3;
    case 'M': case 'm': return 4;
    case 'S': case 's': return 5;
    default: return 1;
    }
}

// Flow control 0, 1, 2 as RFC 2217's "outbound/both" values.
std::uint8_t FlowValue(int flowControl)
{
    return flowControl == 1 ? 2 : flowControl == 2 ? 3 : 1;
}

void AddCommand(std::vector<std::uint8_t>& out, std::uint8_t command, std::vector<std::uint8_t> value)
{
    // The command byte leads the payload, so a baud rate of 9600 becomes 1, 0, 0, 37, 128 before
    // the telnet coding.
    value.insert(value.begin(), command);
    const std::vector<std::uint8_t> coded = TelnetStream::SubnegotiationBytes(telnet::kComPortOption, value);
    out.insert(out.end(), coded.begin(), coded.end());
}

}  // namespace

std::vector<std::uint8_t> ComPortSettings::Ask(const LineRequest& request, bool modemLines)
{
    m_baud = std::uint32_t(request.baud);
    m_dataSize = std::uint8_t(request.dataBits);
    m_parity = ParityValue(request.parity);
    m_stopSize = std::uint8_t(request.stopBits);
    m_flow = FlowValue(request.flowControl);
    m_refused = 0;
    m_waiting = kLineSpeed | kLineDataBits | kLineParity | kLineStopBits | kLineFlowControl;
    std::vector<std::uint8_t> out;
    AddCommand(out, kSetBaudRate,
               {std::uint8_t(m_baud >> 24), std::uint8_t(m_baud >> 16), std::uint8_t(m_baud >> 8), std::uint8_t(m_baud)});
    AddCommand(out, kSetDataSize, {m_dataSize});
    AddCommand(out, kSetParity, {m_parity});
    AddCommand(out, kSetStopSize, {m_stopSize});
    AddCommand(out, kSetControl, {m_flow});
    if (modemLines) {
        AddCommand(out, kSetControl, {kDtrOn});
        m_waiting |= kLineDtr;
        if (request.flowControl != 2) {
            AddCommand(out, kSetControl, {kRtsOn});
            m_waiting |= kLineRts;
        }
    }
    return out;
}

void ComPortSettings::Answer(unsigned setting, bool kept)
{
    // An answer nobody waits for (a repeat, a change made by another client)
    // says nothing about what was asked.
    if (!(m_waiting & setting))
        return;
    // The first reply to a setting decides it: with the bit cleared, a later one can no longer
    // change m_refused.
    m_waiting &= ~setting;
    if (!kept)
        m_refused |= setting;
}

bool ComPortSettings::Take(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return true;
    const std::uint8_t command = bytes[0];
    const std::size_t size = bytes.size() - 1;
    const std::uint8_t* value = bytes.data() + 1;
    switch (command) {
    // The baud rate is the one four-byte value, high byte first: 0, 1, 194, 0 gives 65536 + 49664
    // = 115200. Another size returns before value is read, and the setting stays waiting.
    case kServerOffset + kSetBaudRate:
        if (size != 4)
            return false;
        Answer(kLineSpeed, ((std::uint32_t(value[0]) << 24) | (std::uint32_t(value[1]) << 16) |
                            (std::uint32_t(value[2]) << 8) | value[3]) == m_baud);
        return true;
    case kServerOffset + kSetDataSize:
    case kServerOffset + kSetParity:
    case kServerOffset + kSetStopSize:
    case kServerOffset + kSetControl:
        if (size != 1)
            return false;
        break;
    default:
        return true;  // notifications, signatures, masks, purges: nothing about the settings
    }
    const std::uint8_t answered = value[0];
    switch (command - kServerOffset) {
    case kSetDataSize:
        Answer(kLineDataBits, answered == m_dataSize);
        break;
    case kSetParity:
        Answer(kLineParity, answered == m_parity);
        break;
    case kSetStopSize:
        Answer(kLineStopBits, answered == m_stopSize);
        break;
    default:
        // One command sets the flow control and both modem lines; the value
        // answered says which it is about.
        if (answered <= 3 || (answered >= 17 && answered <= 19))
            Answer(kLineFlowControl, answered == m_flow);
        else if (answered >= 7 && answered <= 9)
            Answer(kLineDtr, answered == kDtrOn);
        else if (answered >= 10 && answered <= 12)
            Answer(kLineRts, answered == kRtsOn);
        break;
    }
    return true;
}
