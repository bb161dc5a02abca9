/*
 * Appends pieces of bytes to a file with plain write() calls, and keeps the length of all whole
 * pieces so that a failed one can be cut off again.
 */
#include "ByteRecorder.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

ByteRecorder::ByteRecorder(const std::string &path)
    : m_fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), path);
}

ByteRecorder::~ByteRecorder()
{
    close(m_fd);
}

bool ByteRecorder::record(std::string_view bytes)
{
    const std::size_t size = bytes.size();
    while (!bytes.empty()) {
        const ssize_t written = write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // Kept because ftruncate() and lseek() may set errno themselves.
            const int error = errno;
            // m_size still excludes this piece: with 100 bytes recorded and 30 of 50 written, the
            // file goes back from 130 to 100, and the offset with it, or the next write would
            // leave a gap.
            if (ftruncate(m_fd, m_size) == 0)
                lseek(m_fd, m_size, SEEK_SET);
            errno = error;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    m_size += static_cast<off_t>(size);
    return true;
}
