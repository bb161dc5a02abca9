#include "serial/DeviceLink.h"

#include "serial/ExclusiveAccess.h"
#include "serial/LineSettings.h"
#include "serial/PortMap.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Only a terminal is a serial port: a file, a pipe or another device would
// take the drive's commands without a word, or pour out bytes without end.
// The path is looked at before it is opened (opening some devices acts on
// them) and the descriptor after (the path may have been swapped meanwhile);
// ENOTTY for anything else. The descriptor, or -1 with the errno.
int OpenTerminal(const std::string& path, int* error)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        *error = errno;
        return -1;
    }
    if (!S_ISCHR(info.st_mode) || !HasTerminalDriver(major(info.st_rdev), minor(info.st_rdev))) {
        *error = ENOTTY;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !::isatty(fd)) {
        ::close(fd);
        *error = ENOTTY;
        return -1;
    }
    *error = 0;
    return fd;
}

}  // namespace

// A setting the device does not keep fails the open: the port would run at
// settings nobody chose. tcsetattr succeeds when any of the changes took, so
// the settings are read back.
DeviceLink::Opening DeviceLink::Open(const std::string& path, const std::string& text, int flowControl)
{
    Opening opening;
    int fd = OpenTerminal(path, &opening.error);
    if (fd < 0)
        return opening;
    opening.error = TakeExclusively(fd);
    const bool taken = opening.error == 0;
    termios saved{};
    bool restore = false;
    if (opening.error == 0) {
        termios settings{};
        if (::tcgetattr(fd, &settings) != 0) {
            opening.error = errno;
        } else {
            saved = settings;
            restore = true;
            PrepareRawTermios(settings);
            termios kept{};
            if (!ApplyLineSettingsText(settings, text)) {
                opening.error = EINVAL;
            } else if (::tcsetattr(fd, TCSANOW, &settings) != 0 || ::tcgetattr(fd, &kept) != 0) {
                opening.error = errno;
            } else {
                opening.refused = RefusedLineSettings(settings, kept);
                opening.error = opening.refused != 0 ? EINVAL : 0;
            }
        }
    }
    if (opening.error != 0) {
        if (restore)
            ::tcsetattr(fd, TCSANOW, &saved);
        if (taken)
            ReleaseExclusively(fd);  // another holder's claim is not ours to drop
        ::close(fd);
        return opening;
    }
    int lines = flowControl == 2 ? TIOCM_DTR : TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals have no modem lines
    ::tcflush(fd, TCIOFLUSH);
    opening.link.reset(new DeviceLink(fd, saved));
    return opening;
}

DeviceLink::~DeviceLink()
{
    ::tcsetattr(m_fd, TCSANOW, &m_saved);
    ReleaseExclusively(m_fd);
    ::close(m_fd);
}

PortLink::Received DeviceLink::Read(std::uint8_t* buffer, std::size_t size, bool lookForHangUp)
{
    while (true) {
        const ssize_t count = ::read(m_fd, buffer, size);
        if (count > 0)
            return {std::size_t(count), std::size_t(count) == size};
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN) {
            const int error = errno;
            return {0, false, IsDeviceGone(error), error};
        }
        if (!lookForHangUp)
            return {};
        // Nothing to read although the device was signalled: that is how a
        // hang-up shows once the last byte has been read.
        pollfd device{m_fd, POLLIN, 0};
        const bool hungUp = ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL));
        return {0, false, hungUp, 0};
    }
}

PortLink::Sent DeviceLink::Write(const std::uint8_t* bytes, std::size_t count)
{
    while (true) {
        const ssize_t written = ::write(m_fd, bytes, count);
        if (written > 0)
            return {std::size_t(written)};
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN) {
            const int error = errno;
            return {0, false, IsDeviceGone(error), error};
        }
        return {0, true};
    }
}

std::optional<std::size_t> DeviceLink::OutputQueued() const
{
    int queued = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return std::size_t(std::max(queued, 0));
}

void DeviceLink::DropOutput()
{
    ::tcflush(m_fd, TCOFLUSH);
}

void DeviceLink::WaitSent()
{
    while (::tcdrain(m_fd) != 0 && errno == EINTR) {
    }
}

void DeviceLink::DropInput()
{
    ::tcflush(m_fd, TCIOFLUSH);
}
