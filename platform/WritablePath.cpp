#include "platform/WritablePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(WritablePath)
};

QString Kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return Words::tr("資料夾");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return Words::tr("裝置");
    if (S_ISFIFO(mode))
        return Words::tr("具名管道");
    return Words::tr("通訊端"); // the one kind left once files and links are told apart
}

} // namespace

bool MayWriteFile(const QString& path, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(name.constData(), &entry) != 0) {
        // Nothing there yet; a folder missing on the way is the writer's to say.
        if (errno == ENOENT)
            return true;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (S_ISREG(entry.st_mode))
        return true;
    if (!S_ISLNK(entry.st_mode)) {
        *why = Words::tr("是%1，不是一般檔案").arg(Kind(entry.st_mode));
        return false;
    }
    const QString target = QFileInfo(path).symLinkTarget();
    struct stat file {};
    if (::stat(name.constData(), &file) != 0) {
        *why = errno == ENOENT ? Words::tr("是指向 %1 的連結，那裡沒有檔案").arg(target)
                               : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (S_ISREG(file.st_mode))
        return true;
    *why = Words::tr("是指向 %1 的連結，那是%2，不是一般檔案").arg(target, Kind(file.st_mode));
    return false;
}

bool IsOpenFile(int fd, QString* why)
{
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (S_ISREG(opened.st_mode))
        return true;
    *why = Words::tr("是%1，不是一般檔案").arg(Kind(opened.st_mode));
    return false;
}

QString FileBehindLinks(const QString& path)
{
    const QFileInfo info(path);
    // A link that leads nowhere by now has no file behind it: the path as it is.
    const QString behind = info.isSymLink() ? info.canonicalFilePath() : QString();
    return behind.isEmpty() ? path : behind;
}
