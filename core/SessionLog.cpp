#include "core/SessionLog.h"

#include "platform/WritablePath.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(SessionLog)
};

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
    // Only into a file: a device would be written to, a named pipe nobody
    // reads would hold the window. What turns into one meanwhile is opened
    // without waiting or becoming the terminal, and looked at again.
    if (!MayWriteFile(path, error))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!IsOpenFile(fd, error)) {
        ::close(fd);
        return false;
    }
    Stop();
    m_fd = fd;
    m_gapBytes = 0;
    {
        const std::lock_guard guard(m_stateLock);
        m_path = path;
        m_failure.clear();
        m_unlogged = 0;
    }
    {
        const std::lock_guard guard(m_queueLock);
        m_form = form;
        m_stopping = false;
        m_accepting = true;
    }
    try {
        m_writer = std::thread(&SessionLog::Writer, this);
    } catch (const std::system_error& failure) {
        *error = QString::fromLocal8Bit(failure.what());
        Stop();
        return false;
    }
    return true;
}

void SessionLog::Stop()
{
    {
        const std::lock_guard guard(m_queueLock);
        m_accepting = false;
        m_stopping = true;
    }
    m_queueChanged.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void SessionLog::Flush()
{
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

bool SessionLog::IsRunning() const
{
    const std::lock_guard guard(m_queueLock);
    return m_accepting;
}

QString SessionLog::Path() const
{
    const std::lock_guard guard(m_stateLock);
    return m_path;
}

QString SessionLog::Failure() const
{
    const std::lock_guard guard(m_stateLock);
    return m_failure;
}

qint64 SessionLog::Unlogged() const
{
    const std::lock_guard guard(m_stateLock);
    return m_unlogged;
}

// The descriptor changes only with Start and Stop, on the caller's thread.
bool SessionLog::FileGone() const
{
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 && info.st_nlink == 0;
}

void SessionLog::Received(const std::uint8_t* bytes, std::size_t count)
{
    const QByteArrayView run(bytes, qsizetype(count));
    Queue(run.toByteArray(), run.size(), true);
}

void SessionLog::Sent(const std::uint8_t* bytes, std::size_t count)
{
    const QByteArrayView run(bytes, qsizetype(count));
    Queue(run.toByteArray(), run.size(), false);
}

void SessionLog::Note(const QString& text)
{
    Queue(text.toUtf8(), 0, false);
}

// Taken at once, in the order the runs crossed; the writer words them.
void SessionLog::Queue(QByteArray bytes, qint64 runBytes, bool received)
{
    const QDateTime now = QDateTime::currentDateTime();
    {
        const std::lock_guard guard(m_queueLock);
        if (!m_accepting || (m_form == Form::Plain && (!received || runBytes == 0)))
            return;
        const std::uint64_t order = ++m_handedOver;
        if (m_queuedBytes + bytes.size() <= kMaxQueued) {
            m_queuedBytes += bytes.size();
            m_queue.push_back({std::move(bytes), runBytes, received, now, {}, false, order});
        } else if (runBytes > 0) {
            // Said at once: the writer that would say it is the one held up.
            if (m_queue.empty() || !m_queue.back().lost)
                m_queue.push_back({{}, 0, received, now, now, true, order});
            m_queue.back().runBytes += runBytes;
            m_queue.back().until = now;
            const std::lock_guard guard(m_stateLock);
            m_unlogged += runBytes;
            m_failure = Words::tr("磁碟寫入太慢，記錄跟不上");
            m_lastLost = order;
        }
    }
    m_queueChanged.notify_all();
}

void SessionLog::Writer()
{
    std::unique_lock lock(m_queueLock);
    while (true) {
        m_queueChanged.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty())
            return;
        std::deque<Pending> batch;
        batch.swap(m_queue);
        m_writing = true;
        lock.unlock();
        qsizetype written = 0;
        for (const Pending& pending : batch) {
            WriteRecord(pending);
            written += pending.bytes.size();
        }
        lock.lock();
        m_queuedBytes -= written;  // held until written, so that no more than kMaxQueued ever waits
        m_writing = false;
        m_queueChanged.notify_all();
    }
}

// The gap a failure left is said before the first record that follows it,
// so the log reads in order: what is missing, then what came after.
void SessionLog::WriteRecord(const Pending& pending)
{
    if (pending.lost) {
        if (m_gapBytes == 0)
            m_gapFrom = pending.at;
        m_gapTo = pending.until;
        m_gapBytes += pending.runBytes;
        return;
    }
    const bool marked = m_form == Form::Marked;
    const QByteArray record = !marked                  ? pending.bytes
                              : pending.runBytes == 0 ? MarkedNote(pending.at, QString::fromUtf8(pending.bytes))
                                                      : MarkedRun(pending.at, pending.received, pending.bytes);
    const bool gapSaid = m_gapBytes == 0 || !marked ||
                         Append(MarkedNote(pending.at, Words::tr("%1 個位元組沒有記錄（%2 到 %3：%4）")
                                                           .arg(m_gapBytes)
                                                           .arg(Stamp(m_gapFrom), Stamp(m_gapTo), Failure())));
    if (gapSaid && Append(record)) {
        m_gapBytes = 0;
        const std::lock_guard guard(m_stateLock);
        if (pending.order > m_lastLost)
            m_failure.clear();
        return;
    }
    if (gapSaid)
        m_gapBytes = 0;
    if (m_gapBytes == 0)
        m_gapFrom = pending.at;
    m_gapTo = pending.at;
    m_gapBytes += pending.runBytes;
    const std::lock_guard guard(m_stateLock);
    m_unlogged += pending.runBytes;
}

// The bytes at the end of the file, or, when they do not all fit, nothing:
// a record cut by a full disk is taken back, so that the next one does not
// join it. On the writer thread.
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
            const std::lock_guard guard(m_stateLock);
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
