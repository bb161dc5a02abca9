/*
 * Makes a TCP connection in slices for a caller that keeps calling Advance until the state leaves
 * Working. The constructor either starts connecting at once or hands the name to a detached
 * thread, whose result Resolved collects. ConnectNext then starts a non-blocking attempt on the
 * next address, and Advance polls for its outcome, moving to the following address on failure. The
 * connector owns the socket until TakeSocket gives it away, and otherwise closes it.
 */
#include "serial/TcpConnector.h"

#include <QByteArray>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A server that stops answering is given up on after this long with data
// unacknowledged, or after the keep-alive probes go unanswered on an idle line.
constexpr int kUnacknowledgedMs = 15'000;
// On an idle line the first probe goes out after 5 s, further ones 2 s apart.
constexpr int kKeepAliveIdleS = 5;
constexpr int kKeepAliveIntervalS = 2;
constexpr int kKeepAliveProbes = 3;

void SetOption(int socket, int level, int name, int value)
{
    ::setsockopt(socket, level, name, &value, sizeof value);
}

}  // namespace

// Shared with the resolver's thread, which a connector given up on leaves to
// end on its own.
struct TcpConnector::Resolution {
    // Guards the fields below, which the resolver's thread fills and the connector reads.
    std::mutex lock;
    std::condition_variable done;
    // The condition waited on, so a result that came before the wait began is not missed and a
    // spurious wake-up is not taken for one.
    bool finished = false;
    int error = 0;
    std::vector<Endpoint> endpoints;
};

namespace {

// A template because Endpoint is private to the connector: a free function cannot name it but can
// deduce it from the vector passed in.
template <typename Endpoints> int Resolve(const QByteArray& host, const QByteArray& port, int flags, Endpoints* found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* list = nullptr;
    const int error = ::getaddrinfo(host.constData(), port.constData(), &hints, &list);
    // This code only says that the cause is in errno. EIO stands in when errno is 0, since
    // returning 0 would read as success.
    if (error == EAI_SYSTEM)
        return errno != 0 ? errno : EIO;
    if (error != 0)
        return error;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        typename Endpoints::value_type endpoint;
        std::memcpy(&endpoint.address, entry->ai_addr, entry->ai_addrlen);
        endpoint.length = entry->ai_addrlen;
        endpoint.family = entry->ai_family;
        found->push_back(endpoint);
    }
    ::freeaddrinfo(list);
    return 0;
}

}  // namespace

TcpConnector::TcpConnector(const NetworkAddress& address)
{
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    // An address written as numbers needs no resolver.
    if (Resolve(host, port, AI_NUMERICHOST, &m_endpoints) == 0) {
        ConnectNext();
        return;
    }
    // The code from the numeric attempt is dropped; only the outcome of the real lookup counts.
    m_resolution = std::make_shared<Resolution>();
    // Captures copies and a share of the result but not `this`, so the thread can outlive the
    // connector.
    std::thread([resolution = m_resolution, host, port] {
        std::vector<Endpoint> endpoints;
        const int error = Resolve(host, port, 0, &endpoints);
        const std::lock_guard guard(resolution->lock);
        resolution->error = error;
        resolution->endpoints = std::move(endpoints);
        resolution->finished = true;
        resolution->done.notify_all();
    }).detach();
}

TcpConnector::~TcpConnector()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool TcpConnector::Resolved(std::chrono::milliseconds slice)
{
    if (!m_resolution)
        return true;
    std::unique_lock lock(m_resolution->lock);
    // A timeout leaves m_resolution in place, so the next Advance waits on the same lookup again.
    if (!m_resolution->done.wait_for(lock, slice, [this] { return m_resolution->finished; }))
        return false;
    m_endpoints = std::move(m_resolution->endpoints);
    const int error = m_resolution->error;
    // Unlocked before the reset, which may destroy the mutex if the thread has already let go of
    // its share.
    lock.unlock();
    m_resolution.reset();
    if (error != 0) {
        m_error = error;
        m_state = State::Failed;
        return true;
    }
    ConnectNext();
    return true;
}

void TcpConnector::ConnectNext()
{
    while (m_next < m_endpoints.size()) {
        // m_next moves on before the attempt, so a failed address is not tried twice.
        const Endpoint& endpoint = m_endpoints[m_next++];
        m_socket = ::socket(endpoint.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_socket < 0) {
            m_error = errno;
            continue;
        }
        SetOption(m_socket, IPPROTO_TCP, TCP_NODELAY, 1);
        // A non-blocking connect normally reports EINPROGRESS; the attempt then goes on in the
        // kernel and Advance picks up the result.
        if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) == 0 ||
            errno == EINPROGRESS)
            return;
        // Saved before close, which may change errno.
        m_error = errno;
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_error == 0)
        m_error = EHOSTUNREACH;  // the name had no address to try
    m_state = State::Failed;
}

TcpConnector::State TcpConnector::Advance(std::chrono::milliseconds slice)
{
    if (m_state != State::Working)
        return m_state;
    // Resolved also returns true when the lookup failed or no address could be started, hence the
    // second look at the state: there is no socket to poll then.
    if (!Resolved(slice) || m_state != State::Working)
        return m_state;
    pollfd connection{m_socket, POLLOUT, 0};
    const int ready = ::poll(&connection, 1, int(slice.count()));
    // An interrupted poll is no failure; it falls through to the next check and counts as not
    // ready yet.
    if (ready < 0 && errno != EINTR) {
        m_error = errno;
        m_state = State::Failed;
        return m_state;
    }
    if (ready <= 0)
        return m_state;
    // Poll reports the socket ready when the attempt ends either way; SO_ERROR tells success (0)
    // from the reason it failed.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        SetOption(m_socket, SOL_SOCKET, SO_KEEPALIVE, 1);
        SetOption(m_socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleS);
        SetOption(m_socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalS);
        SetOption(m_socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
        SetOption(m_socket, IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedMs);
        m_state = State::Connected;
        return m_state;
    }
    m_error = error;
    ::close(m_socket);
    m_socket = -1;
    // Leaves the state Working if another address could be started, Failed if none is left.
    ConnectNext();
    return m_state;
}

int TcpConnector::TakeSocket()
{
    if (m_state != State::Connected)
        return -1;
    const int socket = m_socket;
    // Forgotten here so that the destructor does not close a socket the caller now owns; a second
    // call returns -1.
    m_socket = -1;
    return socket;
}
