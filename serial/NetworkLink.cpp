/*
 * Carries a port's bytes over a TCP socket, either raw or coded as telnet with COM-PORT-OPTION.
 * Open runs the whole start on the owner's thread: it steps the connector, negotiates, asks for
 * the line settings and hands out the link only if all of that went well. From then on received
 * bytes pass through Read and Take, which part data from telnet commands, while replies and
 * control bytes gather in m_telnet and leave through SendOwn ahead of any data. Both threads use
 * m_settings, hence m_settingsLock.
 */
#include "serial/NetworkLink.h"

#include "platform/DebugOutput.h"
#include "serial/LineSettings.h"
#include "serial/TcpConnector.h"

#include <QString>

#include <algorithm>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telnet;
using Clock = std::chrono::steady_clock;

namespace {

// The longest single wait inside Open, so that the deadline and the pump are looked at between
// slices.
constexpr auto kSlice = std::chrono::milliseconds(10);
// How much data one coded write takes at most.
constexpr std::size_t kCodedPiece = 4096;
// The settings Open waits for first; bits outside this mask get the shorter second wait.
constexpr unsigned kLineBits = kLineSpeed | kLineDataBits | kLineParity | kLineStopBits | kLineFlowControl;

}  // namespace

// Takes over `socket`, which the destructor closes. It has to be non-blocking: DropInput calls
// Read without polling first, and Read relies on EAGAIN to learn that nothing is there.
NetworkLink::NetworkLink(int socket, bool rfc2217)
    : m_socket(socket),
      m_rfc2217(rfc2217),
      m_telnet({kBinary, kSuppressGoAhead, kComPortOption}, {kBinary, kSuppressGoAhead})
{
}

NetworkLink::~NetworkLink()
{
    ::close(m_socket);
}

// Each early return leaves `opening.link` null. Once the socket has been taken, the local `link`
// owns it, so any failure after that closes the connection on return.
NetworkLink::Opening NetworkLink::Open(const NetworkAddress& address, const LineRequest& request,
                                       std::chrono::milliseconds timeout, const Pump& pump)
{
    Opening opening;
    const Clock::time_point deadline = Clock::now() + timeout;
    TcpConnector connector(address);
    TcpConnector::State state;
    while ((state = connector.Advance(kSlice)) == TcpConnector::State::Working) {
        if (Clock::now() >= deadline) {
            opening.error = ETIMEDOUT;
            return opening;
        }
        if (pump && !pump()) {
            opening.error = kCancelled;
            return opening;
        }
    }
    if (state == TcpConnector::State::Failed) {
        opening.error = connector.Error();
        return opening;
    }
    std::unique_ptr<NetworkLink> link(new NetworkLink(connector.TakeSocket(), address.kind == NetworkAddress::Kind::Rfc2217));
    // The condition never holds and the timeout error is 0, so a raw stream that stays up for
    // kRawSettle counts as open; a hang-up, a socket error or the pump ends the wait with an
    // error.
    if (!link->m_rfc2217) {
        // A server whose port is taken accepts and hangs up at once (ser2net
        // says so first): that is an open that failed, not a port lost.
        opening.error = link->WaitFor([] { return false; }, Clock::now() + kRawSettle, pump, 0);
        if (opening.error == 0)
            opening.link = std::move(link);
        return opening;
    }

    NetworkLink& telnet = *link;
    telnet.m_telnet.Start();
    // COM-PORT-OPTION commands may only follow the server's agreement to it.
    opening.error = telnet.WaitFor(
        [&] { return !telnet.m_telnet.LocalPending(kComPortOption); }, deadline, pump, kNoNegotiation);
    // The negotiation can also end with the option turned down, which WaitFor reports as 0 as
    // well.
    if (opening.error == 0 && !telnet.m_telnet.LocalEnabled(kComPortOption))
        opening.error = kNotRfc2217;
    if (opening.error == 0) {
        std::vector<std::uint8_t> ask;
        {
            const std::lock_guard guard(telnet.m_settingsLock);
            ask = telnet.m_settings.Ask(request, true);
        }
        telnet.SendControl(ask);
        const Clock::time_point asked = Clock::now();
        // Running out of time is no error here: what is still waiting ends up in `unconfirmed`,
        // and the port opens all the same.
        opening.error = telnet.WaitFor([&] { return (telnet.WaitingSettings() & kLineBits) == 0; }, asked + kSettingsWait,
                                       pump, 0);
        if (opening.error == 0 && telnet.WaitingSettings() != 0) {
            // The remaining answers get as long again as the line settings took, at least 50 ms,
            // but never past kSettingsWait from the asking. Line settings in after 20 ms give
            // until about 70 ms; after 600 ms the limit is 1000 ms, not 1200.
            const auto took = std::max<Clock::duration>(Clock::now() - asked, kLeastModemLineWait);
            opening.error = telnet.WaitFor([&] { return telnet.WaitingSettings() == 0; },
                                           std::min(asked + kSettingsWait, Clock::now() + took), pump, 0);
        }
        opening.refused = telnet.RefusedSettings();
        opening.unconfirmed = telnet.WaitingSettings();
        // An unanswered setting is tolerated, a refused one is not.
        if (opening.error == 0 && opening.refused != 0)
            opening.error = EINVAL;
    }
    opening.problem = telnet.Problem();
    if (opening.error == 0)
        opening.link = std::move(link);
    return opening;
}

// `done` is tested before the deadline, so a condition already met returns 0 even when the time is
// up.
int NetworkLink::WaitFor(const std::function<bool()>& done, Clock::time_point deadline, const Pump& pump, int timeoutError)
{
    std::uint8_t discarded[4096];
    while (!done()) {
        if (Clock::now() >= deadline)
            return timeoutError;
        if (pump && !pump())
            return kCancelled;
        pollfd connection{m_socket, Events(), 0};
        // Rounded up, so that a remainder of 0.4 ms polls for 1 ms instead of spinning with a
        // timeout of 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&connection, 1, int(std::clamp<long long>(left.count(), 0, kSlice.count()))) < 0 && errno != EINTR)
            return errno;
        if ((connection.revents & POLLOUT) && !SendOwn())
            return kClosedByServer;
        // POLLHUP and POLLERR arrive unasked and go to Read too, which finds out the reason. After
        // EINTR `revents` is still 0 and the loop starts over.
        if (!(connection.revents & ~POLLOUT))
            continue;
        // What the server sends before the port is open is dropped, as a
        // local port purges what it received before it opened.
        while (true) {
            const Received got = Read(discarded, sizeof discarded, true);
            if (got.gone)
                return got.error == 0 ? kClosedByServer : got.error;
            if (!got.more)
                break;
        }
    }
    return 0;
}

short NetworkLink::Events() const
{
    return m_telnet.HasOutput() ? POLLIN | POLLOUT : POLLIN;
}

// Sends as much of the telnet output as the socket takes. On EAGAIN the rest stays queued and the
// result is still true; Events then asks for POLLOUT so that it is called again.
bool NetworkLink::SendOwn()
{
    const std::vector<std::uint8_t>& own = m_telnet.Output();
    std::size_t sent = 0;
    bool kept = true;
    while (sent < own.size()) {
        // MSG_NOSIGNAL turns a closed connection into EPIPE instead of a SIGPIPE that would end
        // the process.
        const ssize_t count = ::send(m_socket, own.data() + sent, own.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += std::size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        kept = count == 0 || errno == EAGAIN;
        break;
    }
    // Reported once, after the loop, because `own` refers to the very output that this call
    // shortens.
    m_telnet.Sent(sent);
    return kept;
}

// False means that the protocol is broken; data decoded before the break is still in `data`, and
// Read delivers it.
bool NetworkLink::Take(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data)
{
    if (!m_rfc2217) {
        data.insert(data.end(), bytes, bytes + count);
        return true;
    }
    // A break found here is final: later bytes are not decoded any more.
    if (m_problem)
        return false;
    m_subnegotiations.clear();
    const bool kept = m_telnet.Receive(bytes, count, data, m_subnegotiations);
    for (const TelnetStream::Subnegotiation& sub : m_subnegotiations) {
        if (sub.option != kComPortOption)
            continue;
        // Locked for each answer, as the owner's thread may be asking for settings or reading
        // their state meanwhile.
        const std::lock_guard guard(m_settingsLock);
        if (!m_settings.Take(sub.bytes)) {
            m_problem = {ProtocolBreak::Kind::SettingsAnswerSize, sub.bytes.empty() ? 0u : unsigned(sub.bytes[0])};
            return false;
        }
    }
    return kept;
}

PortLink::Received NetworkLink::Read(std::uint8_t* buffer, std::size_t size, bool)
{
    // Received into m_raw first, since telnet decoding can leave fewer bytes than came. Take must
    // not give more than it got, as `buffer` has room for `size` bytes only.
    m_raw.resize(size);
    while (true) {
        const ssize_t count = ::recv(m_socket, m_raw.data(), size, 0);
        if (count > 0) {
            m_data.clear();
            const bool kept = Take(m_raw.data(), std::size_t(count), m_data);
            std::copy(m_data.begin(), m_data.end(), buffer);
            if (!kept)
                return Broke(m_data.size());
            // Decoding may have queued replies; they go out at once rather than at the next
            // POLLOUT.
            if (!SendOwn())
                return {m_data.size(), false, true, errno};
            // A full read suggests that more is waiting. It compares the raw count, because a full
            // read of commands alone may yield no data at all.
            return {m_data.size(), std::size_t(count) == size};
        }
        // An end of stream in the middle of a command is a protocol break, unlike the plain close
        // below.
        if (count == 0 && m_rfc2217 && m_telnet.InSubnegotiation()) {
            m_problem = {ProtocolBreak::Kind::ClosedInSubnegotiation};
            return Broke(0);
        }
        if (count == 0)
            return {0, false, true, 0};  // the server closed the connection
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return {};
        return {0, false, true, errno};
    }
}

PortLink::Received NetworkLink::Broke(std::size_t count) const
{
    DebugOutput(QStringLiteral("network server broke the protocol: %1")
                    .arg(QString::fromStdString(ProtocolBreakTrace(Problem()))));
    return {count, false, true, kProtocolBroken};
}

PortLink::Sent NetworkLink::Write(const std::uint8_t* bytes, std::size_t count)
{
    if (m_telnet.Broken())
        return {0, false, true, kProtocolBroken};
    // The link's own bytes go first, in the order they were handed over.
    if (!SendOwn())
        return {0, false, true, errno};
    // Data must not overtake a command that went out only in part, or it would land inside it. The
    // caller waits until the socket is writable.
    if (m_telnet.HasOutput())
        return {0, true};
    std::size_t taken = std::min(count, kCodedPiece);
    const std::uint8_t* out = bytes;
    std::size_t length = taken;
    if (m_rfc2217) {
        m_coded.clear();
        m_telnet.Encode(bytes, taken, m_coded);
        out = m_coded.data();
        length = m_coded.size();
    }
    ssize_t sent;
    while ((sent = ::send(m_socket, out, length, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    if (sent < 0) {
        const int error = errno;
        // Nothing was taken, so the caller has to offer the same bytes again.
        if (error == EAGAIN)
            return {0, true};
        return {0, false, IsDeviceGone(error), error};
    }
    if (m_rfc2217 && std::size_t(sent) < length) {
        // The data bytes whose coding went out; one cut inside its coding
        // (IAC IAC, CR NUL) counts as taken, and the rest of its coding goes
        // first next time.
        const bool binaryOut = m_telnet.LocalEnabled(kBinary);
        // Walks the data again, measuring each byte's coding until the bytes sent are used up; the
        // sizes must match what Encode produces. For the data 41 FF 42, coded 41 FF FF 42, with 2
        // bytes sent: 41 uses one, FF needs two and is cut, so its second FF is queued and 2 data
        // bytes count as taken. `chunk` keeps the limit of the look-ahead after CR while `taken`
        // counts up from 0.
        const std::size_t chunk = taken;
        std::size_t coded = 0;
        taken = 0;
        while (coded < std::size_t(sent)) {
            const std::uint8_t byte = bytes[taken];
            const bool nul = byte == '\r' && !binaryOut && (taken + 1 == chunk || bytes[taken + 1] != '\n');
            const std::size_t size = byte == kIac || nul ? 2 : 1;
            if (coded + size > std::size_t(sent)) {
                const std::uint8_t rest = byte == kIac ? kIac : 0;
                m_telnet.Queue(&rest, 1);
            }
            coded += size;
            ++taken;
        }
    }
    return {taken};
}

bool NetworkLink::SendControl(const std::vector<std::uint8_t>& bytes)
{
    // Queued behind any own bytes still waiting, so commands leave in the order they were given.
    return m_telnet.Queue(bytes.data(), bytes.size()) && SendOwn();
}

std::optional<std::size_t> NetworkLink::OutputQueued() const
{
    int queued = 0;
    // Counts the socket's queue alone; bytes still held in m_telnet are not in it.
    if (::ioctl(m_socket, TIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return std::size_t(std::max(queued, 0));
}

// Telnet commands among the dropped input are still handled, so settings answers are not lost with
// the data.
void NetworkLink::DropInput()
{
    std::uint8_t discarded[4096];
    Received got;
    do
        got = Read(discarded, sizeof discarded, false);
    while (got.more && !got.gone);
}

// Only records the request and builds the commands; nothing is sent until the result is given to
// SendControl.
std::vector<std::uint8_t> NetworkLink::AskSettings(const LineRequest& request)
{
    if (!m_rfc2217)
        return {};
    const std::lock_guard guard(m_settingsLock);
    return m_settings.Ask(request, false);
}

unsigned NetworkLink::WaitingSettings() const
{
    const std::lock_guard guard(m_settingsLock);
    return m_settings.Waiting();
}

unsigned NetworkLink::RefusedSettings() const
{
    const std::lock_guard guard(m_settingsLock);
    return m_settings.Refused();
}
