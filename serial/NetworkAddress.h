#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Where a serial port on the network is reached: "rfc2217://HOST:PORT", a
// telnet server that stands for the port and takes its line settings (RFC
// 2217, ser2net, labgrid's exporters), or "tcp://HOST:PORT", a raw byte
// stream whose line settings belong to the server (a serial device server in
// "TCP server" mode). HOST is a name, an IPv4 address or an IPv6 address in
// brackets.
struct NetworkAddress {
    enum class Kind { Rfc2217, RawTcp };

    Kind kind = Kind::Rfc2217;
    QString host;  // without brackets
    std::uint16_t port = 0;

    // The address as it is written back: lower-case scheme, brackets around an IPv6 host.
    QString Text() const;
    // HOST:PORT, for names of ports and files.
    QString Endpoint() const;

    bool operator==(const NetworkAddress&) const = default;
};

// Whether the text is written as an address (a scheme and "://") rather than
// as a device path: such a text never names a device, also when it is not a
// valid address.
bool LooksLikeNetworkAddress(const QString& text);

// The address the text holds; nothing for a text that is not exactly one of
// the two forms, with a port from 1 to 65535 and nothing after it.
std::optional<NetworkAddress> ParseNetworkAddress(const QString& text);
