#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// How a command ended on one port. The exit codes, worst last: a run on
// several ports ends with the highest of them.
namespace exitcode {
inline constexpr int kDone = 0;
inline constexpr int kDifference = 1;  // a difference, or a dialogue the drive did not confirm
inline constexpr int kUsage = 2;       // the command line, or a file it names
inline constexpr int kNotOpened = 3;   // the port did not open
inline constexpr int kNoAnswer = 4;    // the drive did not answer, or the device went away
inline constexpr int kInterrupted = 130;
}  // namespace exitcode

struct PortReport {
    QString port;
    QString device;
    int exitCode = exitcode::kDone;
    QString outcome;    // one line
    QStringList lines;  // what the command found: differences, the version text, an answer
    QJsonObject json;   // the same for --json, beyond port, device, exit and outcome

    QJsonObject ToJson() const;
};
