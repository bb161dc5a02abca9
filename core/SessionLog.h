#pragma once

#include "serial/ByteTap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

// A log of a whole session, however long: every byte that crosses the line,
// each way, in the order it crossed. A thread of the log's own writes each
// run to the file as it comes, so that the port's reader never waits for the
// disk, and a program that is killed loses at most the runs that thread had
// not written yet (none, unless the disk is slow). A disk slower than the
// line: while kMaxQueued bytes of runs wait to be written, the runs that come
// are counted as not logged instead of piling up.
//
// Two forms. Marked: one line a run, its time, its direction and its bytes,
// "2026-12-15 13:45:02.123 RX 4 \"OK\\r\\n\"" (RX received, TX sent; the
// bytes quoted with \r, \n, \t, \\, \" and \xHH for every other byte outside
// printable ASCII, so every byte can be read back), and the program's notes
// (a dialogue's ending, a lost port) as "<time> ** <text>" lines. Plain: the
// received bytes alone, byte for byte, as they arrived.
//
// At the limits of its disk (full, or a file size limit) every record is
// written whole or not at all, and the program is never stopped by it. The
// bytes that could not be logged are counted; in the marked form a note says
// how many and when, as soon as writing works again.
class SessionLog : public ByteTap {
public:
    enum class Form { Marked, Plain };
    static constexpr qsizetype kMaxQueued = 8 << 20;

    SessionLog() = default;
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Starts a log in a new file, or at the end of an existing one (a
    // running log is stopped first); false, with the reason, when it cannot
    // be written or is no file (a device, a named pipe: see MayWriteFile),
    // with nothing written and a running log left running.
    bool Start(const QString& path, Form form, QString* error);
    // Writes what waits, then closes the file.
    void Stop();
    // Waits until every run handed over is in the file or counted as not logged.
    void Flush();
    bool IsRunning() const;
    QString Path() const;
    // Why the last record could not be written (a full disk); empty while
    // writing works.
    QString Failure() const;
    // The bytes that crossed the line since the start but are not in the log.
    qint64 Unlogged() const;
    // The file was deleted while logging: what follows would go nowhere.
    bool FileGone() const;

    void Received(const std::uint8_t* bytes, std::size_t count) override;
    void Sent(const std::uint8_t* bytes, std::size_t count) override;
    // A line of the program's own in the marked form; the plain form holds
    // received bytes only and takes none.
    void Note(const QString& text);

private:
    // What waits for the writer: a run of `runBytes` crossed bytes (a note
    // when 0) at `at`; or, `lost`, that many bytes that found the queue
    // full, the last of them at `until`.
    struct Pending {
        QByteArray bytes;
        qint64 runBytes = 0;
        bool received = false;
        QDateTime at;
        QDateTime until;
        bool lost = false;
        std::uint64_t order = 0;  // counts every run and note handed over
    };

    // A run (or a note's text, with no run bytes) as it crosses.
    void Queue(QByteArray bytes, qint64 runBytes, bool received);
    void Writer();
    // A record, whole or not at all; on the writer thread.
    void WriteRecord(const Pending& pending);
    bool Append(QByteArrayView bytes);

    // The queue and the writer's life, taken by the port's reader for no
    // longer than it takes to add a record.
    mutable std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<Pending> m_queue;
    qsizetype m_queuedBytes = 0;
    bool m_accepting = false;  // between Start and Stop
    bool m_writing = false;    // the writer holds records taken from the queue
    bool m_stopping = false;
    std::uint64_t m_handedOver = 0;
    Form m_form = Form::Marked;
    std::thread m_writer;

    // The file; written by the writer thread alone while it runs.
    int m_fd = -1;
    // The gap the writer has yet to note, and when it began and ended.
    qint64 m_gapBytes = 0;
    QDateTime m_gapFrom;
    QDateTime m_gapTo;

    // What the window asks about, under a lock no write holds.
    mutable std::mutex m_stateLock;
    QString m_path;
    QString m_failure;
    qint64 m_unlogged = 0;
    // The last run that found the queue full: the failure it set stays until
    // a run handed over after it is written.
    std::uint64_t m_lastLost = 0;
};

// One run of the marked form, its line end included.
QByteArray MarkedRun(const QDateTime& time, bool received, QByteArrayView bytes);
// One note of the marked form: its text on one line, in UTF-8.
QByteArray MarkedNote(const QDateTime& time, const QString& text);
