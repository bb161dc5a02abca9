/*
 * Keeps a run's received data in one folder. Construction makes the folder and removes old files
 * before received.bin is opened; after that received appends raw bytes, and store writes each
 * transfer to a temporary file that is renamed over the last one.
 */
#include "RecordFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char *modbusWritesName = "modbus-writes.txt";

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Returns its argument so that it can run in the initializer of m_path, which is declared before
// m_received; the folder thus exists before the recorder opens its file.
const std::string &prepared(const std::string &path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail(path);
    for (const char *name : { recordName(Transfer::Kind::Parameters), recordName(Transfer::Kind::Program),
                              recordName(Transfer::Kind::Firmware), modbusWritesName }) {
        const std::string file = path + '/' + name;
        if (unlink(file.c_str()) != 0 && errno != ENOENT)
            fail(file);
    }
    return path;
}

// Returns false, with errno set, when the bytes could not all be written.
bool writeAll(int fd, std::string_view bytes)
{
    // write may take only part of the bytes, so the rest is tried again; after EINTR nothing is
    // removed and the same bytes are retried.
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR)
            return false;
        if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}

RecordFolder::RecordFolder(const std::string &path)
    : m_path(prepared(path))
    , m_received(m_path + "/received.bin")
{
}

void RecordFolder::received(std::string_view bytes)
{
    if (!m_received.record(bytes))
        fail(m_path + "/received.bin");
}

void RecordFolder::store(const Transfer &transfer)
{
    const std::string target = m_path + '/' + recordName(transfer.kind);
    // The temporary file is in the same folder as the target, because rename cannot cross file
    // systems.
    std::string temporary = m_path + "/." + recordName(transfer.kind) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        fail(temporary);
    // mkstemp makes the file readable by its owner only; the mode is widened before the file gets
    // its final name.
    bool done = fchmod(fd, 0644) == 0 && writeAll(fd, transfer.bytes);
    // Saved now, since close and unlink may overwrite errno.
    int error = errno;
    // A failing close counts only when all went well before, so the first error is the one
    // reported.
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(temporary.c_str(), target.c_str()) == 0)
        return;
    if (done)
        error = errno;
    unlink(temporary.c_str());
    throw std::system_error(error, std::generic_category(), target);
}

std::string RecordFolder::modbusWritesPath() const
{
    return m_path + '/' + modbusWritesName;
}
