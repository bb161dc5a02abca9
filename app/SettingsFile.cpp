#include "app/SettingsFile.h"

#include "platform/WritablePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProgramSettings)
};

QString SystemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The folder QSettings keeps a user's files in, as it finds it on this system.
QString UserSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

QString SettingsFilePath()
{
    return QFileInfo(UserSettingsFolder() + u'/' + QCoreApplication::organizationName() + u'/' +
                     QCoreApplication::applicationName() + QStringLiteral(".conf"))
        .absoluteFilePath();
}

QString EarlierNetworkPortsPath()
{
    return QFileInfo(UserSettingsFolder() + QStringLiteral("/korvant/network-ports.ini")).absoluteFilePath();
}

const char* WhyNoSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return nullptr;
    if (!info.isFile())
        return QT_TRANSLATE_NOOP("ProgramSettings", "不是一般檔案");
    if (info.size() > kLargestSettingsFile)
        return QT_TRANSLATE_NOOP("ProgramSettings", "大於 1 MB，遠比這個程式寫的大");
    if (!info.isReadable())
        return QT_TRANSLATE_NOOP("ProgramSettings", "沒有讀取權限");
    return nullptr;
}

// Qt says only that the write failed; the likely cause is asked of the
// system in the order a write meets them.
QString WhyNotWritten(const QString& path)
{
    if (QString why; !MayWriteFile(path, &why))
        return why;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno != ENOENT)
        return SystemMessage(errno); // read-only or immutable
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::access(folder.constData(), W_OK) != 0)
        return SystemMessage(errno);
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) == 0 &&
        qint64(disk.f_bavail) * qint64(disk.f_frsize) < kLargestSettingsFile)
        return SystemMessage(ENOSPC);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return SystemMessage(EFBIG);
    return Words::tr("沒有寫入");
}
