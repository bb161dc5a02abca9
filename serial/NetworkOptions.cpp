/*
 * Holds the connect timeout as an atomic millisecond count, so threads can read and change it
 * without a lock.
 */
#include "serial/NetworkOptions.h"

#include <atomic>

namespace {

std::atomic<long long> g_connectTimeoutMs{std::chrono::milliseconds(network::kDefaultConnectTimeout).count()};

}  // namespace

std::chrono::milliseconds network::ConnectTimeout()
{
    return std::chrono::milliseconds(g_connectTimeoutMs.load());
}

void network::SetConnectTimeout(std::chrono::milliseconds timeout)
{
    // Zero and negative timeouts become 1 ms.
    g_connectTimeoutMs = std::max<long long>(timeout.count(), 1);
}
