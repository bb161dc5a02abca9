#pragma once

#include "serial/ByteTap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <mutex>

// A log of a whole session, however long: every byte that crosses the line,
// each way, in the order it crossed. Every run goes to the file as it comes
// (no buffer of the program's own), so a program that is killed loses
// nothing that reached the log.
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

    SessionLog() = default;
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Starts a log in a new file, or at the end of an existing one; false,
    // with the reason, when it cannot be written.
    bool Start(const QString& path, Form form, QString* error);
    void Stop();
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
    // A record of `runBytes` crossed bytes, whole or not at all; under the lock.
    void WriteRecord(QByteArrayView record, qint64 runBytes);
    bool Append(QByteArrayView bytes);

    mutable std::mutex m_lock;
    int m_fd = -1;
    Form m_form = Form::Marked;
    QString m_path;
    QString m_failure;
    qint64 m_unlogged = 0;
    // The bytes lost since the log last said so, and when.
    qint64 m_gapBytes = 0;
    QDateTime m_gapFrom;
    QDateTime m_gapTo;
};

// One run of the marked form, its line end included.
QByteArray MarkedRun(const QDateTime& time, bool received, QByteArrayView bytes);
// One note of the marked form: its text on one line, in UTF-8.
QByteArray MarkedNote(const QDateTime& time, const QString& text);
