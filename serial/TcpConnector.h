#pragma once

#include "serial/NetworkAddress.h"

#include <chrono>
#include <memory>
#include <sys/socket.h>
#include <vector>

// A TCP connection being made, step by step so that the one who waits for it
// keeps working meanwhile: the host's name is resolved on a thread of its own
// (a numeric address at once), then each of its addresses is tried in turn.
// Small writes go out at once (no Nagle delay), and a peer that dies
// silently is noticed (keep-alive probes, a bound on unacknowledged data).
class TcpConnector {
public:
    enum class State { Working, Connected, Failed };

    explicit TcpConnector(const NetworkAddress& address);
    ~TcpConnector();
    TcpConnector(const TcpConnector&) = delete;
    TcpConnector& operator=(const TcpConnector&) = delete;

    // Goes on for at most `slice`, waiting for the resolver or the connection.
    State Advance(std::chrono::milliseconds slice);
    // The connected socket, handed over (non-blocking, close-on-exec); -1 before.
    int TakeSocket();
    // Why it failed: an errno, or a resolver's EAI_* code (negative).
    int Error() const { return m_error; }

private:
    struct Resolution;
    struct Endpoint {
        sockaddr_storage address{};
        socklen_t length = 0;
        int family = 0;
    };

    bool Resolved(std::chrono::milliseconds slice);
    void ConnectNext();

    std::shared_ptr<Resolution> m_resolution;
    std::vector<Endpoint> m_endpoints;
    std::size_t m_next = 0;
    int m_socket = -1;
    int m_error = 0;
    State m_state = State::Working;
};
