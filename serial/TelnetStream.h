#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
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
// and asks for are taken, every other one refused). The data going out is
// coded (IAC doubled; while BINARY is not in force, a CR not followed by LF
// is sent as CR NUL, and CR NUL coming in is a CR).
//
// A stream that breaks the protocol (IAC before a byte that is no command, a
// subnegotiation that does not end or holds an undoubled IAC) is broken for
// good: nothing more is taken from it.
class TelnetStream {
public:
    struct Subnegotiation {
        std::uint8_t option = 0;
        std::vector<std::uint8_t> bytes;  // between the option and IAC SE, IAC IAC undone
    };

    // The longest subnegotiation taken (RFC 2217's are a few bytes; a
    // signature text some dozens).
    static constexpr std::size_t kLongestSubnegotiation = 512;
    // The most answers kept waiting to go out: a server that sends requests
    // and never reads the answers breaks the protocol past that.
    static constexpr std::size_t kMostOutput = 64 * 1024;

    // `offered`: the options this side enables (WILL), `asked`: the options it
    // asks the server to enable (DO).
    TelnetStream(std::initializer_list<std::uint8_t> offered, std::initializer_list<std::uint8_t> asked);

    // The requests that open the connection: WILL for each option offered, DO
    // for each asked for.
    std::vector<std::uint8_t> Start();

    // Takes bytes received: their data is appended to `data`, their
    // subnegotiations to `subnegotiations`, answers wait in Output. False
    // once the stream has broken the protocol.
    bool Receive(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
                 std::vector<Subnegotiation>& subnegotiations);

    // Answers waiting to go out; TakeOutput hands them over.
    bool HasOutput() const { return !m_output.empty(); }
    std::vector<std::uint8_t> TakeOutput();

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

    bool Broken() const { return !m_problem.empty(); }
    // How the stream broke the protocol, in words for the log.
    const std::string& Problem() const { return m_problem; }

private:
    enum class Q : std::uint8_t { No, Yes, WantYes };
    enum class State : std::uint8_t { Data, Iac, Negotiation, SubOption, Sub, SubIac };

    void Negotiate(std::uint8_t command, std::uint8_t option);
    void Send(std::uint8_t command, std::uint8_t option);
    void Break(std::string problem);

    std::array<bool, 256> m_offered{};
    std::array<bool, 256> m_asked{};
    std::array<Q, 256> m_local{};
    std::array<Q, 256> m_remote{};
    std::array<bool, 256> m_localRefused{};
    std::array<bool, 256> m_remoteRefused{};
    State m_state = State::Data;
    std::uint8_t m_command = 0;
    bool m_afterCr = false;
    Subnegotiation m_sub;
    std::vector<std::uint8_t> m_output;
    std::string m_problem;
};
