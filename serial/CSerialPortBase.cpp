#include "serial/CSerialPortBase.h"

#include "platform/DebugOutput.h"
#include "serial/LineSettings.h"
#include "serial/PortMap.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWriteTimeoutPerByte = std::chrono::milliseconds(100);

bool IsDeviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE;
}

// Fails with EBUSY when another program holds the device: exclusive mode set
// by it (which root would otherwise pass through) or its advisory lock.
int TakeExclusively(int fd)
{
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        return EBUSY;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    ::ioctl(fd, TIOCEXCL);
    return 0;
}

}  // namespace

CSerialPortBase::CSerialPortBase() = default;

CSerialPortBase::~CSerialPortBase()
{
    Close();
    for (int eventFd : {m_shutdownEvent, m_writeEvent}) {
        if (eventFd >= 0)
            ::close(eventFd);
    }
}

bool CSerialPortBase::Open(int portNumber, int baud, char parity, int dataBits, int stopBits, int flowControl)
{
    Close();
    for (int* eventFd : {&m_shutdownEvent, &m_writeEvent}) {
        if (*eventFd >= 0)
            ResetEvent(*eventFd);
        else
            *eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    m_shutdown = false;
    m_lost = false;

    const QString path = PortMap::Current().DevicePath(portNumber);
    const std::string devicePath =
        path.isEmpty() ? "COM" + std::to_string(portNumber) : QFile::encodeName(path).toStdString();
    int error = 0;
    int fd = -1;
    if (m_shutdownEvent < 0 || m_writeEvent < 0) {
        error = errno;
    } else if (path.isEmpty()) {
        error = ENOENT;
    } else {
        fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        error = fd < 0 ? errno : TakeExclusively(fd);
    }
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        DebugOutput(QString::asprintf("open %s err %d", devicePath.c_str(), error));
        return false;
    }

    // Settings the driver refuses are not reported: the port runs with what it kept.
    termios settings{};
    m_restoreSettings = ::tcgetattr(fd, &settings) == 0;
    if (m_restoreSettings) {
        m_savedSettings = settings;
        PrepareRawTermios(settings);
        ApplyLineSettingsText(settings, LineSettingsText(baud, parity, dataBits, stopBits, flowControl));
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    int lines = flowControl == 2 ? TIOCM_DTR : TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals have no modem lines
    ::tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    return true;
}

void CSerialPortBase::StartReaderThread()
{
    if (m_fd < 0 || m_reader.joinable())
        return;
    // The purge that starts the reader thread's work is made here, before the
    // thread runs, so that nothing received after this call is discarded.
    ::tcflush(m_fd, TCIOFLUSH);
    m_alive = true;
    m_reader = std::thread(&CSerialPortBase::ReaderThread, this);
}

void CSerialPortBase::Close()
{
    if (m_reader.joinable()) {
        m_shutdown = true;
        ::eventfd_write(m_shutdownEvent, 1);
        m_reader.join();
    }
    if (m_fd >= 0) {
        if (m_restoreSettings)
            ::tcsetattr(m_fd, TCSANOW, &m_savedSettings);
        ::ioctl(m_fd, TIOCNXCL);  // the mode outlives this descriptor while others keep the device open
        ::close(m_fd);
        m_fd = -1;
    }
    const std::lock_guard guard(m_queueLock);
    m_writeQueue.clear();
}

void CSerialPortBase::Write(const void* data, std::size_t length)
{
    if (m_fd < 0 || m_lost || length == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    {
        const std::lock_guard guard(m_queueLock);
        for (std::size_t offset = 0; offset < length; offset += kWriteChunk)
            m_writeQueue.emplace_back(bytes + offset, bytes + std::min(length, offset + kWriteChunk));
    }
    ::eventfd_write(m_writeEvent, 1);
}

void CSerialPortBase::ReaderThread()
{
    pollfd events[3] = {{m_shutdownEvent, POLLIN, 0}, {m_writeEvent, POLLIN, 0}, {m_fd, POLLIN, 0}};
    while (true) {
        if (::poll(events, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            LoseDevice();
            break;
        }
        if (events[0].revents)
            break;
        if (events[1].revents) {
            if (!ExecuteWrite()) {
                LoseDevice();
                break;
            }
            continue;
        }
        if (events[2].revents && !ReadAvailable()) {
            LoseDevice();
            break;
        }
    }
    m_alive = false;
}

bool CSerialPortBase::ExecuteWrite()
{
    ResetEvent(m_writeEvent);
    while (!ShutdownRequested()) {
        std::vector<std::uint8_t> request;
        {
            const std::lock_guard guard(m_queueLock);
            if (m_writeQueue.empty())
                return true;
            request = std::move(m_writeQueue.front());
            m_writeQueue.pop_front();
        }
        if (!WriteWhole(request))
            return false;
    }
    return true;
}

// A write that is still held up (flow control) after 100 ms per byte is
// given up, as is one interrupted by a shutdown; neither is reported.
bool CSerialPortBase::WriteWhole(const std::vector<std::uint8_t>& bytes)
{
    const auto deadline = Clock::now() + kWriteTimeoutPerByte * bytes.size();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return !IsDeviceGone(errno);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return true;
        pollfd events[2] = {{m_shutdownEvent, POLLIN, 0}, {m_fd, POLLOUT, 0}};
        if (::poll(events, 2, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
        if (events[0].revents)
            return true;
        if (events[1].revents & (POLLHUP | POLLERR | POLLNVAL))
            return false;
    }
    return true;
}

// Takes everything queued, but hands the bytes over one at a time and stops
// before the next one once a shutdown is requested.
bool CSerialPortBase::ReadAvailable()
{
    std::uint8_t buffer[4096];
    while (!ShutdownRequested()) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count > 0) {
            for (ssize_t i = 0; i < count; ++i) {
                if (ShutdownRequested())
                    return true;
                OnByte(buffer[i]);
            }
            if (std::size_t(count) < sizeof buffer)
                return true;  // the queue is empty: no second call to learn it
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return !IsDeviceGone(errno);
        // Nothing to read although the device was signalled: that is how a
        // hang-up shows once the last byte has been read.
        pollfd device{m_fd, POLLIN, 0};
        return !(::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)));
    }
    return true;
}

bool CSerialPortBase::ShutdownRequested() const
{
    return m_shutdown.load(std::memory_order_relaxed);
}

void CSerialPortBase::ResetEvent(int eventFd)
{
    eventfd_t value = 0;
    ::eventfd_read(eventFd, &value);
}

void CSerialPortBase::LoseDevice()
{
    m_lost = true;
    if (m_onDeviceLost)
        m_onDeviceLost();
}
