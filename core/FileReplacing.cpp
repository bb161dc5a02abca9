#include "core/FileReplacing.h"

#include "platform/WritablePath.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The umask as the process had it before main, while no other thread could
// see it set to 0 for the moment it takes to read it: the answer where
// /proc does not give one.
const mode_t kUmaskAtStart = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}();

// The umask now, read without setting it: other threads may be making
// files meanwhile (korvant-cli saves each drive's files on the drive's own
// thread), and one that saw it 0 would make its file writable by everyone.
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return kUmaskAtStart;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("Umask:"))
            continue;
        bool octal = false;
        const uint mask = line.mid(6).trimmed().toUInt(&octal, 8);
        return octal && mask <= 0777 ? mode_t(mask) : kUmaskAtStart;
    }
    return kUmaskAtStart;
}

// What the new file is given in place of mkstemp's owner-only mode: a new
// file gets what the umask leaves of 0666, as any file of the user's; a
// replaced file keeps its permissions and, where this process may give them,
// its owner and group, as an editor keeps them. Where the group cannot be
// kept, the new group may do only what everyone may, so that no one gets
// more than the old file let them. Set-id bits are never carried over.
void TakeMode(int fd, const QByteArray& file)
{
    struct stat old {};
    if (::stat(file.constData(), &old) != 0 || !S_ISREG(old.st_mode)) {
        ::fchmod(fd, 0666 & ~CurrentUmask());
        return;
    }
    mode_t mode = old.st_mode & 0777;
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
        mode = (mode & 0707) | ((mode & 07) << 3);
    ::fchmod(fd, mode);
}

QString SystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // A signal that came before any byte was written is no failure: the same rest is tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

bool ReplaceFile(const QString& path, QByteArrayView bytes, QString* error)
{
    if (!MayWriteFile(path, error))
        return false;
    const QByteArray file = QFile::encodeName(FileBehindLinks(path));
    QByteArray temporary = file + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        *error = SystemMessage(errno);
        return false;
    }
    TakeMode(fd, file);
    errno = 0;
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = written ? 0 : (errno ? errno : EIO);
    if (::close(fd) != 0 && written) {
        written = false;
        failure = errno;
    }
    if (written && ::rename(temporary.constData(), file.constData()) != 0) {
        written = false;
        failure = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        *error = SystemMessage(failure);
    }
    return written;
}
