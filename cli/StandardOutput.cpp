#include "cli/StandardOutput.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

// Writes all of `bytes`, carrying on after short writes, and waiting as a
// blocking write would where the descriptor was left non-blocking by whoever
// started the tool; the errno of the write that failed, 0 when all went.
int WriteAll(int fd, QByteArrayView bytes, qsizetype* written)
{
    *written = 0;
    while (*written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + *written, std::size_t(bytes.size() - *written));
        if (count > 0) {
            *written += count;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (count == 0) {
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

bool StandardOutput::Write(QByteArrayView bytes)
{
    const std::lock_guard guard(m_lock);
    if (m_error != 0)
        return false;
    struct stat info {};
    const bool file = ::fstat(kDescriptor, &info) == 0 && S_ISREG(info.st_mode);
    // Where a text that did not go whole began: the end of the file under
    // >>, the descriptor's place under >.
    off_t start = -1;
    if (file)
        start = (::fcntl(kDescriptor, F_GETFL) & O_APPEND) ? info.st_size : ::lseek(kDescriptor, 0, SEEK_CUR);
    qsizetype written = 0;
    m_error = WriteAll(kDescriptor, bytes, &written);
    if (m_error == 0)
        return true;
    // Only what this text added is cut: a file that another writer has
    // added to since is left as it is.
    if (file && start >= 0 && written > 0 && ::fstat(kDescriptor, &info) == 0 && info.st_size == start + written)
        ::ftruncate(kDescriptor, start);
    return false;
}

int StandardOutput::Error() const
{
    const std::lock_guard guard(m_lock);
    return m_error;
}

void HoldClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // The lowest free number is this one: the ones below are open.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd)
            ::close(held);
    }
}

bool SameStream(int first, int second)
{
    struct stat a {};
    struct stat b {};
    return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
