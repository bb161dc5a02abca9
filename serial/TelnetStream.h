#pragma once

#include "serial/ProtocolBreak.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace telnet {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
// Commands below this one (EOF, 236) are no telnet commands.
constexpr std::uint8_t kLowestCommand = 236;

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPortOption = 44;

}  // namespace telnet

// The client's side of a telnet connection (RFC 854), its options
// negotiated as RFC 1143 has it so that no request is answered twice and no
// two sides loop: received bytes are parted into data and subnegotiations,
// and every request of the server is answered (the options this side offers
// and asks for are taken, every other one refused, once: a server that
// offers it again gets no second refusal). The data going out is coded (IAC
// doubled; while BINARY is not in force, a CR not followed by LF is sent as
// CR NUL, and CR NUL coming in is a CR).
//
// What goes out besides the data (the opening requests, the answers, the
// owner's own commands) waits in one queue until the owner has sent it. A
// server that does not read lets it grow with every request it sends: past
// kMostOutput the stream breaks, and nothing more is queued.
//
// A stream that breaks the protocol (IAC before a byte that is no command, a
// subnegotiation that does not end or holds an undoubled IAC, a queue the
// server does not read) is broken for good: nothing more is taken from it.
class TelnetStream {
public:
    struct Subnegotiation {
        std::uint8_t option = 0;
        std::vector<std::uint8_t> bytes;  // between the option and IAC SE, IAC IAC undone
    };

    // The longest subnegotiation taken (RFC 2217's are a few bytes; a
    // signature text some dozens).
    static constexpr std::size_t kLongestSubnegotiation = 512;
    // The most bytes kept waiting to go out.
    static constexpr std::size_t kMostOutput = 64 * 1024;

    // `offered`: the options this side enables (WILL), `asked`: the options it
    // asks the server to enable (DO).
    TelnetStream(std::initializer_list<std::uint8_t> offered, std::initializer_list<std::uint8_t> asked);

    // Queues the requests that open the connection: WILL for each option
    // offered, DO for each asked for.
    void Start();

    // Takes bytes received: their data is appended to `data`, their
    // subnegotiations to `subnegotiations`, answers are queued. False once
    // the stream has broken the protocol.
    bool Receive(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
                 std::vector<Subnegotiation>& subnegotiations);

    // The owner's own bytes (settings commands, the rest of a coding cut
    // short), queued to go out in turn with the answers. False once broken.
    bool Queue(const std::uint8_t* bytes, std::size_t count);
    // What waits to go out, in order; Sent drops the first `count` of it once
    // they are on their way.
    bool HasOutput() const { return !m_output.empty(); }
    const std::vector<std::uint8_t>& Output() const { return m_output; }
    void Sent(std::size_t count);

    // Data coded for the server, appended to `out`.
    void Encode(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) const;
    // IAC SB option bytes IAC SE, with the bytes' IACs doubled.
    static std::vector<std::uint8_t> SubnegotiationBytes(std::uint8_t option, const std::vector<std::uint8_t>& bytes);

    // The option is in force on this side (we WILL) / on the server's (it WILL).
    bool LocalEnabled(std::uint8_t option) const { return m_local[option] == Q::Yes; }
    bool RemoteEnabled(std::uint8_t option) const { return m_remote[option] == Q::Yes; }
    // This side asked for the option and the server refused it.
    bool LocalRefused(std::uint8_t option) const { return m_localRefused[option]; }
    bool RemoteRefused(std::uint8_t option) const { return m_remoteRefused[option]; }
    // Still waiting for the server's answer to our request.
    bool LocalPending(std::uint8_t option) const { return m_local[option] == Q::WantYes; }
    bool RemotePending(std::uint8_t option) const { return m_remote[option] == Q::WantYes; }

    // Between IAC SB and its IAC SE: a connection that ends now leaves a
    // subnegotiation unended.
    bool InSubnegotiation() const { return m_state >= State::SubOption; }

    bool Broken() const { return bool(m_problem); }
    // How the stream broke the protocol.
    const ProtocolBreak& Problem() const { return m_problem; }

private:
    enum class Q : std::uint8_t { No, Yes, WantYes };
    enum class State : std::uint8_t { Data, Iac, Negotiation, SubOption, Sub, SubIac };

    void Negotiate(std::uint8_t command, std::uint8_t option);
    void Send(std::uint8_t command, std::uint8_t option);
    void Break(ProtocolBreak::Kind kind, unsigned value = 0);

    std::array<bool, 256> m_offered{};
    std::array<bool, 256> m_asked{};
    std::array<Q, 256> m_local{};
    std::array<Q, 256> m_remote{};
    std::array<bool, 256> m_localRefused{};
    std::array<bool, 256> m_remoteRefused{};
    // The options the server asked for that this side has refused once.
    std::array<bool, 256> m_localDeclined{};
    std::array<bool, 256> m_remoteDeclined{};
    State m_state = State::Data;
    std::uint8_t m_command = 0;
    bool m_afterCr = false;
    Subnegotiation m_sub;
    std::vector<std::uint8_t> m_output;
    ProtocolBreak m_problem;
};
