/*
 * Does single reads and writes on the master side, where having nothing to read or no room to
 * write is an ordinary result and other errors throw. Callers are expected to come back later for
 * the rest.
 */
#include "TerminalIo.h"

#include "RecordFolder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

std::optional<std::string_view> ReadTerminal(int masterFd, std::span<char> buffer, RecordFolder *record)
{
    const ssize_t count = read(masterFd, buffer.data(), buffer.size());
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return std::nullopt;
    if (count <= 0)
        throw std::system_error(errno, std::generic_category(), "read from the terminal");
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(count));
    // Recorded before the return, so a caller never acts on bytes whose recording failed.
    if (record)
        record->received(bytes);
    // The view points into the caller's buffer and is valid only until that is reused.
    return bytes;
}

void WriteTerminal(int masterFd, std::string &pending)
{
    const ssize_t written = write(masterFd, pending.data(), pending.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
        throw std::system_error(errno, std::generic_category(), "write to the terminal");
    }
    // A partial write is normal: if 4 of 10 bytes are taken, 6 stay for the next call.
    pending.erase(0, static_cast<std::size_t>(written));
}

std::optional<DriveClock::time_point> Earliest(std::optional<DriveClock::time_point> a,
                                               std::optional<DriveClock::time_point> b)
{
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}
