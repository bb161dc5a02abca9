#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

// What /proc says of a process's memory, in kB: its peak resident (VmHWM)
// since it started or since ResetResidentPeak, and its resident now (VmRSS);
// 0 once it is gone. `pid` 0 is this process.
inline qint64 StatusKb(const char* field, qint64 pid = 0)
{
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

inline qint64 PeakResidentKb(qint64 pid = 0)
{
    return StatusKb("VmHWM:", pid);
}

inline qint64 ResidentKb(qint64 pid = 0)
{
    return StatusKb("VmRSS:", pid);
}

// This process's peak starts again from what is resident now.
inline void ResetResidentPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
