#include "core/SessionLog.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

}  // namespace

SessionLog::~SessionLog()
{
    Stop();
}

bool SessionLog::Start(const QString& path, Form form, QString* error)
{
    // Past a file size limit the kernel stops the writer with SIGXFSZ: a
    // log must never end the program it records. Ignored, the write fails
    // with EFBIG instead, and the record is dropped like any other.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::lock_guard guard(m_lock);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_form = form;
    m_path = path;
    m_failure.clear();
    m_unlogged = 0;
    m_gapBytes = 0;
    return true;
}

void SessionLog::Stop()
{
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SessionLog::IsRunning() const
{
    const std::lock_guard guard(m_lock);
    return m_fd >= 0;
}

QString SessionLog::Path() const
{
    const std::lock_guard guard(m_lock);
    return m_path;
}

QString SessionLog::Failure() const
{
    const std::lock_guard guard(m_lock);
    return m_failure;
}

qint64 SessionLog::Unlogged() const
{
    const std::lock_guard guard(m_lock);
    return m_unlogged;
}

bool SessionLog::FileGone() const
{
    const std::lock_guard guard(m_lock);
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 && info.st_nlink == 0;
}

void SessionLog::Received(const std::uint8_t* bytes, std::size_t count)
{
    const QByteArrayView run(bytes, qsizetype(count));
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0)
        WriteRecord(m_form == Form::Plain ? run : QByteArrayView(MarkedRun(QDateTime::currentDateTime(), true, run)), run.size());
}

void SessionLog::Sent(const std::uint8_t* bytes, std::size_t count)
{
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0 && m_form == Form::Marked)
        WriteRecord(MarkedRun(QDateTime::currentDateTime(), false, QByteArrayView(bytes, qsizetype(count))), qint64(count));
}

void SessionLog::Note(const QString& text)
{
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0 && m_form == Form::Marked)
        WriteRecord(MarkedNote(QDateTime::currentDateTime(), text), 0);
}

// The gap a failure left is said before the first record that follows it,
// so the log reads in order: what is missing, then what came after.
void SessionLog::WriteRecord(QByteArrayView record, qint64 runBytes)
{
    const QDateTime now = QDateTime::currentDateTime();
    const bool gapSaid = m_gapBytes == 0 || m_form != Form::Marked ||
                         Append(MarkedNote(now, QStringLiteral("%1 個位元組沒有記錄（%2 到 %3：%4）")
                                                    .arg(m_gapBytes)
                                                    .arg(Stamp(m_gapFrom), Stamp(m_gapTo), m_failure)));
    if (gapSaid && Append(record)) {
        m_failure.clear();
        m_gapBytes = 0;
        return;
    }
    if (gapSaid)
        m_gapBytes = 0;
    if (m_gapBytes == 0)
        m_gapFrom = now;
    m_gapTo = now;
    m_gapBytes += runBytes;
    m_unlogged += runBytes;
}

// The bytes at the end of the file, or, when they do not all fit, nothing:
// a record cut by a full disk is taken back, so that the next one does not
// join it. Under the lock.
bool SessionLog::Append(QByteArrayView bytes)
{
    const off_t start = ::lseek(m_fd, 0, SEEK_END);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            if (done > 0 && start >= 0)
                ::ftruncate(m_fd, start);
            m_failure = QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
        done += written;
    }
    return true;
}

QByteArray MarkedNote(const QDateTime& time, const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return (Stamp(time) + QStringLiteral(" ** ") + line + u'\n').toUtf8();
}

QByteArray MarkedRun(const QDateTime& time, bool received, QByteArrayView bytes)
{
    QByteArray line = Stamp(time).toLatin1();
    line += received ? " RX " : " TX ";
    line += QByteArray::number(bytes.size()) + " \"";
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        switch (byte) {
        case '\r':
            line += "\\r";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\\':
            line += "\\\\";
            break;
        case '"':
            line += "\\\"";
            break;
        default:
            if (code >= 0x20 && code < 0x7F)
                line += byte;
            else
                line += "\\x" + QByteArray::number(code, 16).rightJustified(2, '0').toUpper();
        }
    }
    return line + "\"\n";
}
