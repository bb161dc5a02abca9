#include "serial/TelnetStream.h"

#include <cstdio>

using namespace telnet;

namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';

}  // namespace

TelnetStream::TelnetStream(std::initializer_list<std::uint8_t> offered, std::initializer_list<std::uint8_t> asked)
{
    for (std::uint8_t option : offered)
        m_offered[option] = true;
    for (std::uint8_t option : asked)
        m_asked[option] = true;
}

std::vector<std::uint8_t> TelnetStream::Start()
{
    for (int option = 0; option < 256; ++option) {
        if (m_offered[option] && m_local[option] == Q::No) {
            m_local[option] = Q::WantYes;
            Send(kWill, std::uint8_t(option));
        }
        if (m_asked[option] && m_remote[option] == Q::No) {
            m_remote[option] = Q::WantYes;
            Send(kDo, std::uint8_t(option));
        }
    }
    return TakeOutput();
}

std::vector<std::uint8_t> TelnetStream::TakeOutput()
{
    std::vector<std::uint8_t> output;
    output.swap(m_output);
    return output;
}

void TelnetStream::Send(std::uint8_t command, std::uint8_t option)
{
    m_output.insert(m_output.end(), {kIac, command, option});
    if (m_output.size() > kMostOutput)
        Break("the server does not take the answers to its requests");
}

void TelnetStream::Break(std::string problem)
{
    if (m_problem.empty())
        m_problem = std::move(problem);
}

// RFC 1143 without the queue bits: this side never asks to disable an option,
// so only the states NO, YES and WANTYES arise.
void TelnetStream::Negotiate(std::uint8_t command, std::uint8_t option)
{
    const bool remoteSide = command == kWill || command == kWont;
    const bool enable = command == kWill || command == kDo;
    Q& state = remoteSide ? m_remote[option] : m_local[option];
    const bool wanted = remoteSide ? m_asked[option] : m_offered[option];
    const std::uint8_t yes = remoteSide ? kDo : kWill;
    const std::uint8_t no = remoteSide ? kDont : kWont;
    switch (state) {
    case Q::No:
        if (!enable)
            return;
        if (wanted) {
            state = Q::Yes;
            Send(yes, option);
        } else {
            Send(no, option);
        }
        return;
    case Q::Yes:
        if (!enable) {
            state = Q::No;
            Send(no, option);
        }
        return;
    case Q::WantYes:
        state = enable ? Q::Yes : Q::No;
        if (!enable)
            (remoteSide ? m_remoteRefused : m_localRefused)[option] = true;
        return;
    }
}

bool TelnetStream::Receive(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
                           std::vector<Subnegotiation>& subnegotiations)
{
    for (std::size_t i = 0; i < count && !Broken(); ++i) {
        const std::uint8_t byte = bytes[i];
        switch (m_state) {
        case State::Data:
            if (byte == kIac) {
                m_state = State::Iac;
            } else if (!(byte == 0 && m_afterCr && !RemoteEnabled(kBinary))) {
                data.push_back(byte);
                m_afterCr = byte == kCr;
            } else {
                m_afterCr = false;
            }
            break;
        case State::Iac:
            m_state = State::Data;
            if (byte == kIac) {
                data.push_back(byte);
                m_afterCr = false;
            } else if (byte >= kWill && byte <= kDont) {
                m_command = byte;
                m_state = State::Negotiation;
            } else if (byte == kSb) {
                m_state = State::SubOption;
            } else if (byte < kLowestCommand) {
                char problem[64];
                std::snprintf(problem, sizeof problem, "IAC before byte %u, which is no command", unsigned(byte));
                Break(problem);
            }
            // Any other command (NOP, GA, a stray SE, ...) carries nothing for a serial line.
            break;
        case State::Negotiation:
            Negotiate(m_command, byte);
            m_state = State::Data;
            break;
        case State::SubOption:
            if (byte == kIac) {
                Break("a subnegotiation without an option");
                break;
            }
            m_sub = {byte, {}};
            m_state = State::Sub;
            break;
        case State::Sub:
            if (byte == kIac) {
                m_state = State::SubIac;
            } else if (m_sub.bytes.size() >= kLongestSubnegotiation) {
                Break("a subnegotiation longer than any the protocol has");
            } else {
                m_sub.bytes.push_back(byte);
            }
            break;
        case State::SubIac:
            if (byte == kIac) {
                m_sub.bytes.push_back(byte);
                m_state = State::Sub;
            } else if (byte == kSe) {
                subnegotiations.push_back(std::move(m_sub));
                m_sub = {};
                m_state = State::Data;
            } else {
                char problem[64];
                std::snprintf(problem, sizeof problem, "IAC %u inside a subnegotiation", unsigned(byte));
                Break(problem);
            }
            break;
        }
    }
    return !Broken();
}

void TelnetStream::Encode(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) const
{
    const bool binaryOut = LocalEnabled(kBinary);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == kIac)
            out.push_back(kIac);
        // A CR whose LF comes in the next write goes out as CR NUL LF, which
        // the server reads back as CR LF all the same.
        else if (bytes[i] == kCr && !binaryOut && (i + 1 == count || bytes[i + 1] != kLf))
            out.push_back(0);
    }
}

std::vector<std::uint8_t> TelnetStream::SubnegotiationBytes(std::uint8_t option, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out{kIac, kSb, option};
    for (std::uint8_t byte : bytes) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
    out.insert(out.end(), {kIac, kSe});
    return out;
}
