#include "modbus/PollLog.h"

#include "platform/WritablePath.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PollLog)
};

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file's first line, without its line end; at most the heading's size
// and a little more is read.
QByteArray FirstLine(int fd, qsizetype most)
{
    QByteArray bytes(most + 2, '\0');
    const ssize_t count = ::pread(fd, bytes.data(), std::size_t(bytes.size()), 0);
    bytes.truncate(count > 0 ? qsizetype(count) : 0);
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

PollLog::~PollLog()
{
    Close();
}

bool PollLog::Open(const QString& path, const QString& heading, QString* why)
{
    Close();
    const QByteArray name = QFile::encodeName(path);
    QString notAFile;
    const auto refuse = [&] {
        *why = Words::tr("無法寫入 %1：%2").arg(path, notAFile);
        return false;
    };
    // Anything but a file is not even opened (a device would be touched, a
    // named pipe without a reader would hold the caller); what becomes one
    // meanwhile is opened without waiting and then looked at again.
    if (!MayWriteFile(path, &notAFile))
        return refuse();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    const int openError = errno;
    if (fd < 0 && openError == ENXIO && !MayWriteFile(path, &notAFile))
        return refuse();
    if (fd < 0) {
        *why = Words::tr("無法開啟 %1：%2").arg(path, SystemError(openError));
        return false;
    }
    if (!IsOpenFile(fd, &notAFile)) {
        ::close(fd);
        return refuse();
    }
    const QByteArray wanted = heading.toUtf8();
    m_fd = fd;
    m_path = path;
    if (::lseek(fd, 0, SEEK_END) == 0)
        return WriteAll(wanted + '\n', why) || (Close(), false);
    // Read through a descriptor of its own: this one only appends.
    const int reader = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const QByteArray first = reader >= 0 ? FirstLine(reader, wanted.size()) : QByteArray();
    if (reader >= 0)
        ::close(reader);
    if (first != wanted && first != wanted + '\r') {
        Close();
        *why = Words::tr("%1 已有其他內容（它的第一行不是這個表的欄位）：請選新的檔案").arg(path);
        return false;
    }
    return true;
}

bool PollLog::Add(const QString& line, QString* why)
{
    if (!IsOpen()) {
        *why = Words::tr("記錄檔沒有開啟");
        return false;
    }
    return WriteAll(line.toUtf8() + '\n', why);
}

// A line is in the file whole or not at all: the part of it a full disk
// let through is taken back, so that no cut number reads as another value.
bool PollLog::WriteAll(const QByteArray& bytes, QString* why)
{
    struct stat info {};
    const off_t before = ::fstat(m_fd, &info) == 0 ? info.st_size : -1;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(m_fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            *why = Words::tr("無法寫入 %1：%2").arg(m_path, SystemError(error));
            if (written > 0 && (before < 0 || ::ftruncate(m_fd, before) != 0))
                *why += Words::tr("（最後一行只寫了一部分）");
            return false;
        }
        written += qsizetype(count);
    }
    return true;
}

void PollLog::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
