/*
 * Parses and answers a telnet server's byte stream one byte at a time. The parser's state, the
 * pending command and the open subnegotiation are members, so a sequence may be split anywhere
 * between two calls of Receive. Option requests go through Negotiate, whose answers join the
 * output queue that the owner drains through Output and Sent. Encode and SubnegotiationBytes only
 * build bytes and queue nothing. The first break is kept and stops both Receive and Queue.
 */
#include "serial/TelnetStream.h"

#include <algorithm>
#include <utility>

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

void TelnetStream::Start()
{
    // An int, because a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int option = 0; option < 256; ++option) {
        // Only an option still at No is requested, so one already settled or pending is not asked
        // for again.
        if (m_offered[option] && m_local[option] == Q::No) {
            m_local[option] = Q::WantYes;
            Send(kWill, std::uint8_t(option));
        }
        if (m_asked[option] && m_remote[option] == Q::No) {
            m_remote[option] = Q::WantYes;
            Send(kDo, std::uint8_t(option));
        }
    }
}

bool TelnetStream::Queue(const std::uint8_t* bytes, std::size_t count)
{
    if (Broken())
        return false;
    // All or nothing, so no command is queued in part: with 65,534 bytes waiting, a three-byte
    // answer would make 65,537, over 65,536, and breaks the stream.
    if (m_output.size() + count > kMostOutput) {
        Break(ProtocolBreak::Kind::OutputNotRead, unsigned(m_output.size()));
        return false;
    }
    m_output.insert(m_output.end(), bytes, bytes + count);
    return true;
}

void TelnetStream::Sent(std::size_t count)
{
    // A count beyond what is queued just empties the queue.
    m_output.erase(m_output.begin(), m_output.begin() + std::ptrdiff_t(std::min(count, m_output.size())));
}

void TelnetStream::Send(std::uint8_t command, std::uint8_t option)
{
    const std::uint8_t answer[] = {kIac, command, option};
    Queue(answer, sizeof answer);
}

void TelnetStream::Break(ProtocolBreak::Kind kind, unsigned value)
{
    // The first break is the cause; later ones must not overwrite it.
    if (!m_problem)
        m_problem = {kind, value};
}

// RFC 1143 without the queue bits: this side never asks to disable an option,
// so only the states NO, YES and WANTYES arise.
void TelnetStream::Negotiate(std::uint8_t command, std::uint8_t option)
{
    const bool remoteSide = command == kWill || command == kWont;
    const bool enable = command == kWill || command == kDo;
    // WILL and WONT speak of the server's side, DO and DONT of this one. A server's WILL 1 thus
    // looks at m_remote[1], and is answered DO 1 if ECHO was asked for, DONT 1 if not.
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
        } else if (!std::exchange((remoteSide ? m_remoteDeclined : m_localDeclined)[option], true)) {
            // Answered once, as RFC 854 asks; a server that asks again and
            // again gets no more, so that it cannot make answers pile up.
            Send(no, option);
        }
        return;
    case Q::Yes:
        // A repeated request for what is already in force gets no answer, which keeps the two
        // sides from confirming each other endlessly.
        if (!enable) {
            state = Q::No;
            Send(no, option);
        }
        return;
    case Q::WantYes:
        // This is the server's reply to our own request, so nothing is sent back.
        state = enable ? Q::Yes : Q::No;
        if (!enable)
            (remoteSide ? m_remoteRefused : m_localRefused)[option] = true;
        return;
    }
}

bool TelnetStream::Receive(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data,
                           std::vector<Subnegotiation>& subnegotiations)
{
    // Broken is checked for each byte, since an answer queued by Negotiate can break the stream
    // too. Data parted before the break stays in `data`.
    for (std::size_t i = 0; i < count && !Broken(); ++i) {
        const std::uint8_t byte = bytes[i];
        switch (m_state) {
        case State::Data:
            if (byte == kIac) {
                m_state = State::Iac;
            } else if (!(byte == 0 && m_afterCr && !RemoteEnabled(kBinary))) {
                data.push_back(byte);
                // Remembered across calls, so that a NUL arriving in the next read is still
                // dropped: CR NUL A gives CR A. With BINARY in force on the server's side the NUL
                // is data and is kept.
                m_afterCr = byte == kCr;
            } else {
                // Only one NUL belongs to the CR: CR NUL NUL gives CR NUL.
                m_afterCr = false;
            }
            break;
        case State::Iac:
            // The default way out; only a negotiation or a subnegotiation sets another state
            // below.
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
                Break(ProtocolBreak::Kind::NotACommand, byte);
            }
            // Any other command (NOP, GA, a stray SE, ...) carries nothing for a serial line.
            break;
        case State::Negotiation:
            Negotiate(m_command, byte);
            m_state = State::Data;
            break;
        case State::SubOption:
            if (byte == kIac) {
                Break(ProtocolBreak::Kind::SubnegotiationWithoutOption);
                break;
            }
            m_sub = {byte, {}};
            m_state = State::Sub;
            break;
        case State::Sub:
            if (byte == kIac) {
                m_state = State::SubIac;
            } else if (m_sub.bytes.size() >= kLongestSubnegotiation) {
                Break(ProtocolBreak::Kind::SubnegotiationTooLong, unsigned(kLongestSubnegotiation));
            } else {
                m_sub.bytes.push_back(byte);
            }
            break;
        case State::SubIac:
            if (byte == kIac) {
                // A doubled IAC is one byte of the value, and the subnegotiation goes on.
                m_sub.bytes.push_back(byte);
                m_state = State::Sub;
            } else if (byte == kSe) {
                subnegotiations.push_back(std::move(m_sub));
                m_sub = {};
                m_state = State::Data;
            } else {
                Break(ProtocolBreak::Kind::CommandInSubnegotiation, byte);
            }
            break;
        }
    }
    return !Broken();
}

void TelnetStream::Encode(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) const
{
    // Outgoing coding depends on this side's BINARY, incoming on the server's; the two are
    // negotiated separately.
    const bool binaryOut = LocalEnabled(kBinary);
    for (std::size_t i = 0; i < count; ++i) {
        // For example CR A 255 goes out as CR NUL A 255 255, while CR LF stays as it is.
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
    // Option 44 with the single byte 255 gives 255 250 44 255 255 255 240: the middle pair is the
    // doubled value, the last two bytes end it.
    std::vector<std::uint8_t> out{kIac, kSb, option};
    for (std::uint8_t byte : bytes) {
        out.push_back(byte);
        if (byte == kIac)
            out.push_back(kIac);
    }
    out.insert(out.end(), {kIac, kSe});
    return out;
}
