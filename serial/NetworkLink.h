#pragma once

#include "serial/ComPortControl.h"
#include "serial/NetworkAddress.h"
#include "serial/PortLink.h"
#include "serial/ProtocolBreak.h"
#include "serial/TelnetStream.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// A serial port on the network: a TCP connection to a server that stands for
// the port. With RFC 2217 the stream is telnet (BINARY both ways,
// SUPPRESS-GO-AHEAD, COM-PORT-OPTION) and the line settings are asked of the
// server, whose answers are the settings in force; a raw TCP stream carries
// the bytes as they are, its line settings the server's own.
class NetworkLink : public PortLink {
public:
    // Called about every 10 ms while an open or a settings change waits on
    // the owner's thread; false gives the wait up.
    using Pump = std::function<bool()>;

    // Why an open failed, besides an errno of the connection: the server did
    // not answer the option negotiation in time, refused COM-PORT-OPTION,
    // broke the protocol, ended the connection, or the wait was given up.
    static constexpr int kNoNegotiation = ETIME;
    static constexpr int kNotRfc2217 = EPROTONOSUPPORT;
    static constexpr int kProtocolBroken = EPROTO;
    static constexpr int kClosedByServer = ECONNABORTED;
    static constexpr int kCancelled = ECANCELED;
    // How long the server's answers to the line settings are waited for; the
    // modem lines, which some servers never answer, get a little longer than
    // the line settings took once those are in.
    static constexpr std::chrono::milliseconds kSettingsWait{1000};
    static constexpr std::chrono::milliseconds kLeastModemLineWait{50};
    // How long a raw stream is watched after connecting for a server that
    // hangs up at once.
    static constexpr std::chrono::milliseconds kRawSettle{100};

    struct Opening {
        std::unique_ptr<NetworkLink> link;  // null when it did not open
        int error = 0;                      // an errno, a resolver's EAI_* code (negative), or one of the above
        unsigned refused = 0;               // LineSetting bits answered with another value
        unsigned unconfirmed = 0;           // LineSetting bits the server did not answer in time
        ProtocolBreak problem;              // how a server broke the protocol
    };

    // Connects, negotiates and asks for the line settings, all within
    // `timeout` (the settings' answers within kSettingsWait more).
    static Opening Open(const NetworkAddress& address, const LineRequest& request, std::chrono::milliseconds timeout,
                        const Pump& pump);
    ~NetworkLink() override;

    int Descriptor() const override { return m_socket; }
    short Events() const override;
    bool SendOwn() override;
    Received Read(std::uint8_t* buffer, std::size_t size, bool lookForHangUp) override;
    Sent Write(const std::uint8_t* bytes, std::size_t count) override;
    bool SendControl(const std::vector<std::uint8_t>& bytes) override;
    std::optional<std::size_t> OutputQueued() const override;
    void DropOutput() override {}
    void WaitSent() override {}
    void DropInput() override;

    bool SpeaksRfc2217() const { return m_rfc2217; }
    // Asks the server for new line settings (RFC 2217): the commands to send
    // in turn with the data; nothing for a raw stream. Safe from the owner's thread.
    std::vector<std::uint8_t> AskSettings(const LineRequest& request);
    // The settings asked for not answered yet, and those answered otherwise.
    // Safe from the owner's thread.
    unsigned WaitingSettings() const;
    unsigned RefusedSettings() const;
    // How the server broke the protocol, once it has.
    const ProtocolBreak& Problem() const { return m_problem ? m_problem : m_telnet.Problem(); }

private:
    NetworkLink(int socket, bool rfc2217);

    // Takes what a read brought: data to `data`, the rest answered or noted.
    bool Take(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& data);
    // A read that found the protocol broken, its `count` data bytes taken before.
    Received Broke(std::size_t count) const;
    // Waits on the owner's thread until `done`, `deadline`, a lost link or a
    // pump that gives up: reads (dropping the data) and sends meanwhile. 0 when
    // done, else why not.
    int WaitFor(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline, const Pump& pump,
                int timeoutError);

    int m_socket;
    bool m_rfc2217;
    TelnetStream m_telnet;
    mutable std::mutex m_settingsLock;
    ComPortSettings m_settings;  // under m_settingsLock
    std::vector<std::uint8_t> m_raw;
    std::vector<std::uint8_t> m_data;
    std::vector<std::uint8_t> m_coded;
    std::vector<TelnetStream::Subnegotiation> m_subnegotiations;
    ProtocolBreak m_problem;  // a break of RFC 2217 itself, or a stream closed inside a subnegotiation
};
