#pragma once

#include <chrono>

// How long opening a network port may take, from resolving its host to the
// server's agreeing to the protocol, before it fails as unanswered: one
// setting for the whole program (the window's network ports, korvant-cli's
// --connect-timeout).
namespace network {

constexpr std::chrono::seconds kDefaultConnectTimeout{5};

std::chrono::milliseconds ConnectTimeout();
void SetConnectTimeout(std::chrono::milliseconds timeout);

}  // namespace network
