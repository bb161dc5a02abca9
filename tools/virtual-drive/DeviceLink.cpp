/*
 * Puts a symbolic link in place by renaming, and on destruction removes it if it still leads to
 * the same target.
 */
#include "DeviceLink.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

bool pointsTo(const std::string &path, const std::string &target)
{
    // One byte more than the target, since readlink cuts off silently: a link to "/dev/pts/12"
    // would otherwise match "/dev/pts/1".
    std::vector<char> buffer(target.size() + 1);
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    return length >= 0 && std::string(buffer.data(), static_cast<std::size_t>(length)) == target;
}

}

DeviceLink::DeviceLink(std::string path, const std::string &target)
    : m_path(std::move(path))
    , m_target(target)
{
    // lstat looks at the link itself, so one left dangling can still be replaced.
    struct stat existing {};
    if (lstat(m_path.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
        throw std::system_error(EEXIST, std::generic_category(), m_path + " exists and is not a symbolic link");

    // A temporary link beside the final one, renamed over it, so that a reader of the
    // path never finds it missing or half made.
    const std::string temporary = m_path + ".tmp" + std::to_string(getpid());
    if (symlink(m_target.c_str(), temporary.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), temporary);
    if (rename(temporary.c_str(), m_path.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), m_path);
    }
}

DeviceLink::~DeviceLink()
{
    if (pointsTo(m_path, m_target))
        unlink(m_path.c_str());
}
