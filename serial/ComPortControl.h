#pragma once

#include <cstdint>
#include <vector>

// The line settings a port is asked for: baud, parity letter (N, O, E, M, S),
// data bits, stop bits, flow control (0 none, 1 XON/XOFF, 2 hardware).
struct LineRequest {
    int baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
    int flowControl = 1;
};

namespace comport {

// RFC 2217's commands, client to server; the server answers with 100 more.
enum Command : std::uint8_t {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowControlSuspend = 8,
    kFlowControlResume = 9,
    kSetLineStateMask = 10,
    kSetModemStateMask = 11,
    kPurgeData = 12,
};
constexpr std::uint8_t kServerOffset = 100;

}  // namespace comport

// The RFC 2217 side of the line settings: the COM-PORT-OPTION commands that
// ask the server for them, and what its answers say. The server answers each
// command with the value in force, which may differ from the one asked for
// (refused); a server may also leave a command unanswered (ser2net on a
// pseudo-terminal does for the modem lines), which leaves it unconfirmed.
//
// The settings are LineSetting bits (serial/LineSettings.h), the modem lines
// among them.
class ComPortSettings {
public:
    // The subnegotiations (coded, ready to send) asking for `request`: baud,
    // data size, parity, stop size and flow control, and with `modemLines`
    // DTR and RTS on as a local port has them (RTS left to the hardware
    // handshake under flow control 2). Earlier answers no longer count.
    std::vector<std::uint8_t> Ask(const LineRequest& request, bool modemLines);

    // One COM-PORT-OPTION subnegotiation from the server. False when it is a
    // settings answer the protocol does not allow (a value of the wrong size).
    bool Take(const std::vector<std::uint8_t>& bytes);

    // The settings asked for whose answer has not come.
    unsigned Waiting() const { return m_waiting; }
    // The settings answered with another value than asked for.
    unsigned Refused() const { return m_refused; }

private:
    void Answer(unsigned setting, bool kept);

    std::uint32_t m_baud = 0;
    std::uint8_t m_dataSize = 0;
    std::uint8_t m_parity = 0;
    std::uint8_t m_stopSize = 0;
    std::uint8_t m_flow = 0;
    unsigned m_waiting = 0;
    unsigned m_refused = 0;
};
