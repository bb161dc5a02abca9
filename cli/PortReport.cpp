/*
 * Builds the JSON record of a port's run and keeps its ending consistent. During the run, End and
 * Worsen settle the code and text; afterwards RecordJson merges the command's own fields with the
 * fixed ones, using FileRecord::ToJson for files and RecordTime for times. Values that do not
 * apply become null, so the set of fixed fields stays the same.
 */
#include "cli/PortReport.h"

#include "cli/ToolVersion.h"
#include "core/FilePieces.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Makes "nothing known" a JSON null instead of an empty string.
QJsonValue TextOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

}  // namespace

QJsonObject FileRecord::ToJson() const
{
    // A relative path is resolved against the current directory at the time of this call; symbolic
    // links are not followed.
    QJsonObject object{{QStringLiteral("role"), role}, {QStringLiteral("path"), QFileInfo(path).absoluteFilePath()}};
    // An empty file still has content, so it gets size 0 and a hash; null means it could not be
    // read.
    if (content) {
        object.insert(QStringLiteral("size"), qint64(content->size()));
        object.insert(QStringLiteral("sha256"),
                      QString::fromLatin1(QCryptographicHash::hash(*content, QCryptographicHash::Sha256).toHex()));
    } else {
        object.insert(QStringLiteral("size"), QJsonValue::Null);
        object.insert(QStringLiteral("sha256"), QJsonValue::Null);
    }
    return object;
}

TransferCount CountTransfer(const QByteArray& file, qsizetype linesSent)
{
    const QList<QByteArray> pieces = SplitAfterLineFeeds(file);
    TransferCount count;
    count.linesTotal = pieces.size();
    // Clamped so the loop below stays within the pieces. With pieces of 4, 4 and 2 bytes and 2
    // lines sent, bytesSent is 8 of 10; a count of 5 is taken as 3.
    count.linesSent = std::clamp<qsizetype>(linesSent, 0, pieces.size());
    count.bytesTotal = file.size();
    for (qsizetype i = 0; i < count.linesSent; ++i)
        count.bytesSent += pieces[i].size();
    return count;
}

void PortReport::End(OutcomeCode newCode, const QString& newOutcome)
{
    Worsen(newCode);
    // The text is replaced even when the earlier, worse code stays.
    outcome = newOutcome;
}

void PortReport::Worsen(OutcomeCode newCode)
{
    // An equal status takes the newer code: DeviceLost after NoAnswer (both 4) becomes DeviceLost,
    // while Done never replaces a failure.
    if (ExitStatus(newCode) >= ExitStatus(code))
        code = newCode;
}

QString RecordTime(const QDateTime& time)
{
    // The empty text ends up as null in the record.
    if (!time.isValid())
        return {};
    // Qt leaves the offset out of ISO text for a local time; converting to a fixed offset makes it
    // appear, such as +08:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QJsonObject RecordJson(const PortReport& report, const RunContext& run)
{
    // The command's fields go in first, so a fixed field with the same key replaces them.
    QJsonObject object = report.json;
    object.insert(QStringLiteral("record"), kRecordVersion);
    object.insert(QStringLiteral("tool"), QStringLiteral("korvant-cli"));
    object.insert(QStringLiteral("version"), ToolVersion());
    object.insert(QStringLiteral("command"), TextOrNull(run.command));
    object.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(run.arguments));
    object.insert(QStringLiteral("port_given"), TextOrNull(report.given));
    object.insert(QStringLiteral("port"), TextOrNull(report.port));
    object.insert(QStringLiteral("device"), TextOrNull(report.device));
    object.insert(QStringLiteral("device_real"), TextOrNull(report.realDevice));
    object.insert(QStringLiteral("by_id"), TextOrNull(report.byId));
    object.insert(QStringLiteral("usb"), TextOrNull(report.usb));
    object.insert(QStringLiteral("serial"), TextOrNull(report.serial));
    object.insert(QStringLiteral("started"), TextOrNull(RecordTime(report.started)));
    object.insert(QStringLiteral("ended"), TextOrNull(RecordTime(report.ended)));
    object.insert(QStringLiteral("duration_ms"), report.durationMs);
    object.insert(QStringLiteral("drive_version"),
                  report.driveVersion ? QJsonValue(*report.driveVersion) : QJsonValue(QJsonValue::Null));
    QJsonArray files;
    for (const FileRecord& file : report.files)
        files.append(file.ToJson());
    object.insert(QStringLiteral("files"), files);
    // Takes a pointer to the wanted member, so the four transfer fields are all numbers or all
    // null together.
    const auto count = [&](qsizetype TransferCount::*field) {
        return report.transfer ? QJsonValue(qint64((*report.transfer).*field)) : QJsonValue(QJsonValue::Null);
    };
    object.insert(QStringLiteral("lines_sent"), count(&TransferCount::linesSent));
    object.insert(QStringLiteral("lines_total"), count(&TransferCount::linesTotal));
    object.insert(QStringLiteral("bytes_sent"), count(&TransferCount::bytesSent));
    object.insert(QStringLiteral("bytes_total"), count(&TransferCount::bytesTotal));
    object.insert(QStringLiteral("exit"), report.ExitCode());
    object.insert(QStringLiteral("code"), CodeName(report.code));
    object.insert(QStringLiteral("outcome"), report.outcome);
    object.insert(QStringLiteral("differences"),
                  report.differences ? QJsonValue(*report.differences) : QJsonValue(QJsonValue::Null));
    QJsonValue notCompared = QJsonValue::Null;
    // An empty list that is present gives [], which differs from null, where the field does not
    // apply.
    if (report.notCompared) {
        QJsonArray numbers;
        for (const int number : *report.notCompared)
            numbers.append(number);
        notCompared = numbers;
    }
    object.insert(QStringLiteral("not_compared"), notCompared);
    return object;
}
