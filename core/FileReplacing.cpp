#include "core/FileReplacing.h"

#include "platform/WritablePath.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, std::size_t(bytes.size() - done));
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
    // What a new file of the user's would get, not mkstemp's owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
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
