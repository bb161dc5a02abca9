/*
 * Relays bytes both ways between a pseudo-terminal and a network port. The constructor makes the
 * terminal, which lasts as long as the bridge. Each Connect opens the port, whose received bytes
 * RelayPort::OnBytes writes to m_master, and starts the Relay thread, which reads m_master and
 * writes to the port. m_stopEvent ends that thread, and it is joined before the port is closed.
 */
#include "modbus/NetworkBridge.h"

#include "serial/CSerialPortBase.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

// The network port, whose every received byte goes to the terminal. A
// master that stopped reading loses what does not fit in the terminal: a
// Modbus answer nobody waits for any more.
class NetworkBridge::RelayPort : public CSerialPortBase {
public:
    explicit RelayPort(int master) : m_master(master) {}
    // Closed here and not left to the base: in the base's destructor this class's OnBytes is
    // already gone.
    ~RelayPort() override { Close(); }

protected:
    void OnBytes(const std::uint8_t* bytes, std::size_t count, std::chrono::system_clock::time_point) override
    {
        while (count > 0) {
            const ssize_t written = ::write(m_master, bytes, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            bytes += written;
            count -= std::size_t(written);
        }
    }

private:
    int m_master;
};

NetworkBridge::NetworkBridge()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[64];
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_terminalError = errno;
        return;
    }
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        m_terminalError = errno;
        return;
    }
    // Raw mode, as the bytes are binary: with echo on, what the port received would come back on
    // m_master and Relay would send it out again, and line editing would hold back or change
    // bytes.
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The path is set only once every descriptor exists, so an empty path is what makes Connect
    // return m_terminalError.
    if (m_stopEvent < 0)
        m_terminalError = errno;
    else
        m_slavePath = name;
    m_port = std::make_unique<RelayPort>(m_master);
}

NetworkBridge::~NetworkBridge()
{
    Disconnect();
    // The port goes before m_master is closed, since OnBytes writes to that descriptor.
    m_port.reset();
    for (int fd : {m_stopEvent, m_slave, m_master}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void NetworkBridge::SetOpenPump(std::function<bool()> pump)
{
    if (m_port)
        m_port->SetOpenPump(std::move(pump));
}

ProtocolBreak NetworkBridge::OpenProblem() const
{
    return m_port ? m_port->LastOpenProblem() : ProtocolBreak{};
}

bool NetworkBridge::DeviceLost() const
{
    return m_port && m_port->DeviceLost();
}

int NetworkBridge::LostError() const
{
    const int error = m_port ? m_port->LostError() : 0;
    return error != 0 ? error : ECONNRESET;
}

int NetworkBridge::Connect(int port, int baud, char parity, int dataBits, int stopBits)
{
    Disconnect();
    if (m_slavePath.empty())
        return m_terminalError;
    if (!m_port->Open(port, baud, parity, dataBits, stopBits, 0))
        return m_port->LastOpenError();
    m_port->StartReaderThread();
    // The stop written by the last Disconnect is still counted, as Relay does not read it; left
    // there, it would end the new thread at once. The descriptor is non-blocking, so a count of
    // zero does not wait here.
    eventfd_t value = 0;
    ::eventfd_read(m_stopEvent, &value);
    m_relay = std::thread(&NetworkBridge::Relay, this);
    return 0;
}

void NetworkBridge::Disconnect()
{
    if (m_relay.joinable()) {
        ::eventfd_write(m_stopEvent, 1);
        m_relay.join();
    }
    if (m_port)
        m_port->Close();
}

// What the master writes goes to the port as it comes.
void NetworkBridge::Relay()
{
    pollfd events[2] = {{m_stopEvent, POLLIN, 0}, {m_master, POLLIN, 0}};
    while (::poll(events, 2, -1) >= 0 || errno == EINTR) {
        if (events[0].revents)
            return;
        if (!(events[1].revents & POLLIN))
            continue;
        std::uint8_t buffer[1024];
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0)
            m_port->Write(buffer, std::size_t(count));
    }
}
