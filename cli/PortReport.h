#pragma once

#include "cli/OutcomeCode.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a command ended on one port. The exit codes, worst last: a run on
// several ports ends with the highest of them.
namespace exitcode {
inline constexpr int kDone = 0;
inline constexpr int kDifference = 1;  // a difference, or a dialogue the drive did not confirm
inline constexpr int kUsage = 2;       // the command line, or a file it names
inline constexpr int kNotOpened = 3;   // the port did not open
inline constexpr int kNoAnswer = 4;    // the drive did not answer, or the device went away
inline constexpr int kOutputFailed = 5; // standard output could not be written
inline constexpr int kInterrupted = 130;
}  // namespace exitcode

// A file a command read or wrote, as it was read or written: its size and
// SHA-256 are those of the bytes the command had, not of the file later.
struct FileRecord {
    QString role;  // "input", "saved" or "backup"
    QString path;
    std::optional<QByteArray> content;  // nothing when it could not be read

    QJsonObject ToJson() const;
};

// How much of a file's transfer (the program, the firmware, the parameter
// block) went out: lines and bytes, of its totals.
struct TransferCount {
    qsizetype linesSent = 0;
    qsizetype linesTotal = 0;
    qsizetype bytesSent = 0;
    qsizetype bytesTotal = 0;
};

// The transfer of `file` as the dialogues send it, a piece a line, when
// `linesSent` of its lines are out.
TransferCount CountTransfer(const QByteArray& file, qsizetype linesSent);

struct PortReport {
    QString given;   // the --port as given
    QString port;    // its name for the user
    QString device;
    // What is known of the device: links resolved, its /dev/serial/by-id
    // name, a USB converter's vendor:product and serial number; empty when
    // there is none.
    QString realDevice;
    QString byId;
    QString usb;
    QString serial;
    QDateTime started;
    QDateTime ended;
    qint64 durationMs = 0;  // on the monotonic clock

    OutcomeCode code = OutcomeCode::Done;
    QString outcome;    // one line
    QStringList lines;  // what the command found: differences, the version text, an answer
    std::optional<QString> driveVersion;
    QList<FileRecord> files;
    std::optional<TransferCount> transfer;
    std::optional<QJsonArray> differences;  // for a comparison
    std::optional<QList<int>> notCompared;  // for a --verify that leaves some out
    QJsonObject json;  // what the command found for --json, beyond the record's fields

    int ExitCode() const { return ExitStatus(code); }
    // The ending says `outcome`; its code becomes `code` unless the one it
    // had already is worse.
    void End(OutcomeCode code, const QString& outcome);
    // The code alone, on the same terms.
    void Worsen(OutcomeCode code);
};

// What every record of a run shares: the command and the arguments as given.
struct RunContext {
    QString command;  // "params load"; empty for a command line that names none
    QStringList arguments;
};

// The record of a port's run (see the manual's RECORD section): the same
// fields every time, null where a field does not apply, and what the
// command found besides.
QJsonObject RecordJson(const PortReport& report, const RunContext& run);

// A time as the record gives it: ISO 8601, milliseconds and the zone's offset.
QString RecordTime(const QDateTime& time);

inline constexpr int kRecordVersion = 1;
