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
// printable ASCII, so every byte can be read back). Plain: the received bytes
// alone, byte for byte, as they arrived.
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
    // The first write that failed (a full disk), empty while all went well.
    QString Failure() const;

    void Received(const std::uint8_t* bytes, std::size_t count) override;
    void Sent(const std::uint8_t* bytes, std::size_t count) override;

private:
    void Write(QByteArrayView bytes);

    mutable std::mutex m_lock;
    int m_fd = -1;
    Form m_form = Form::Marked;
    QString m_path;
    QString m_failure;
};

// One run of the marked form, its line end included.
QByteArray MarkedRun(const QDateTime& time, bool received, QByteArrayView bytes);
