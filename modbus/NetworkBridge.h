#pragma once

#include "serial/ProtocolBreak.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class CSerialPortBase;

// A pseudo-terminal in front of a network port, for a master that needs a
// device file (libmodbus's RTU master): what the master writes to the
// terminal goes out on the port, what the port receives comes out of the
// terminal, both at once and in order. The line settings are the server's to
// apply (RFC 2217): the terminal's own are not looked at.
class NetworkBridge {
public:
    // Makes the terminal; TerminalPath is empty when that failed.
    NetworkBridge();
    ~NetworkBridge();
    NetworkBridge(const NetworkBridge&) = delete;
    NetworkBridge& operator=(const NetworkBridge&) = delete;

    const std::string& TerminalPath() const { return m_slavePath; }
    // Opens COM<port> of the port map with these settings and starts
    // relaying; 0, or the errno of the failure (CSerialPortBase's, or the
    // terminal's when it could not be made).
    int Connect(int port, int baud, char parity, int dataBits, int stopBits);
    // How the server broke the protocol when the last Connect failed so
    // (see CSerialPortBase::LastOpenProblem).
    ProtocolBreak OpenProblem() const;
    void Disconnect();
    // See CSerialPortBase::SetOpenPump.
    void SetOpenPump(std::function<bool()> pump);
    // The connection went away while relaying (see CSerialPortBase::DeviceLost):
    // the master's requests go nowhere until the next Connect. Why, as an
    // errno: a connection the server closed is ECONNRESET.
    bool DeviceLost() const;
    int LostError() const;

private:
    class RelayPort;

    void Relay();

    int m_master = -1;
    int m_slave = -1;  // kept open, so that the master never reads a hang-up
    std::string m_slavePath;
    int m_terminalError = 0;  // why there is no terminal
    int m_stopEvent = -1;
    std::unique_ptr<RelayPort> m_port;
    std::thread m_relay;
};
