/*
 * Appends the traffic of a session to a file, either as the bare received bytes or as one marked
 * line for each run in either direction. Start and Stop swap the file descriptor, while Received
 * and Sent write through it; all take the same lock, so the descriptor can't be closed in the
 * middle of a write. A descriptor of -1 means no log is running, and runs are then dropped.
 */
#include "core/SessionLog.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

SessionLog::~SessionLog()
{
    Stop();
}

bool SessionLog::Start(const QString& path, Form form, QString* error)
{
    const std::lock_guard guard(m_lock);
    // The new file is opened before the old one is closed, so a failed Start leaves a running log
    // as it was. An existing file is added to, not emptied.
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
    return true;
}

void SessionLog::Stop()
{
    const std::lock_guard guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Stop, such as the destructor's, harmless. Path and Failure keep their last
    // values.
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

void SessionLog::Received(const std::uint8_t* bytes, std::size_t count)
{
    const QByteArrayView run(bytes, qsizetype(count));
    const std::lock_guard guard(m_lock);
    // The view refers to a temporary, which lives until this whole statement ends and so outlasts
    // the write.
    if (m_fd >= 0)
        Write(m_form == Form::Plain ? run : QByteArrayView(MarkedRun(QDateTime::currentDateTime(), true, run)));
}

void SessionLog::Sent(const std::uint8_t* bytes, std::size_t count)
{
    const std::lock_guard guard(m_lock);
    // The plain form leaves sent bytes out, as nothing in it could tell them from received ones.
    if (m_fd >= 0 && m_form == Form::Marked)
        Write(MarkedRun(QDateTime::currentDateTime(), false, QByteArrayView(bytes, qsizetype(count))));
}

// Called under the lock.
void SessionLog::Write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from what is done.
        const ssize_t written = ::write(m_fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Only the first failure since Start is kept. The log stays open, and later runs are
            // still tried.
            if (m_failure.isEmpty())
                m_failure = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
            return;
        }
        done += written;
    }
}

// Control bytes and quotes are escaped, so a run stays on one line whatever it holds. The count is
// of the raw bytes: "A", CR and 0x02 give 3 "A\r\x02".
QByteArray MarkedRun(const QDateTime& time, bool received, QByteArrayView bytes)
{
    QByteArray line = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
    line += received ? " RX " : " TX ";
    line += QByteArray::number(bytes.size()) + " \"";
    for (char byte : bytes) {
        // Unsigned, so that a byte such as 0xE9 is written as \xE9 and not as a negative number.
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
