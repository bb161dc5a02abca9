#pragma once

#include <QString>

// A poll's log file (see CsvHeading), written a line at a time straight to
// the file, so that a program killed mid-poll leaves every line it had
// logged; a line the disk has no room for is not left in part. A new or empty file gets the heading; a file that
// already holds a log with the same heading is added to; any other file is left as it is.
class PollLog {
public:
    PollLog() = default;
    ~PollLog();
    PollLog(const PollLog&) = delete;
    PollLog& operator=(const PollLog&) = delete;

    // False, and in `why` the reason, when the file cannot be logged to.
    bool Open(const QString& path, const QString& heading, QString* why);
    bool Add(const QString& line, QString* why);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const QString& Path() const { return m_path; }

private:
    bool WriteAll(const QByteArray& bytes, QString* why);

    int m_fd = -1;
    QString m_path;
};
