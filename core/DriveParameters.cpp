#include "core/DriveParameters.h"

#include "core/DurationText.h"
#include "core/FileReplacing.h"
#include "core/ParameterFile.h"
#include "core/ParameterUpload.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(DriveParameters)
};

} // namespace

DialogueEnding ReadParameters(Session& session, DialogueHost& host, ParameterRead* read, int timeoutMs)
{
    ParameterUpload upload(session, host, timeoutMs);
    const DialogueEnding ending = upload.Run();
    read->waitedMs = timeoutMs;
    read->received = upload.Received();
    if (ending != DialogueEnding::Confirmed)
        return ending;
    const ParameterListReading reading = ReadDriveParameters(upload.Block());
    read->ok = reading.ok;
    read->parameters = reading.parameters;
    if (!reading.ok)
        read->problem = Words::tr("驅動器的回應不是參數區塊：%1").arg(reading.problem);
    return ending;
}

QString ParameterReadFailure(const DialogueOutcome& outcome, const ParameterRead& read)
{
    if (outcome.ending == DialogueEnding::Unconfirmed && read.received > 0)
        return Words::tr("驅動器在 %1內沒有送出完整的參數區塊（收到 %n 個位元組）", nullptr,
                         int(std::min<qint64>(read.received, INT_MAX)))
            .arg(DurationText(read.waitedMs));
    return outcome.ending == DialogueEnding::Confirmed ? read.problem : outcome.text;
}

ParametersSaved SaveParameters(const QList<DriveParameter>& parameters, const QString& path)
{
    QString error;
    const QByteArray content = ParameterBlockText(parameters);
    if (!ReplaceFile(path, content, &error))
        return {false, Words::tr("無法寫入 %1：%2").arg(path, error), content};
    return {true, SavedParametersText(parameters.size(), path), content};
}

QString ComparisonSummary(const QList<ParameterDifference>& differences, qsizetype compared)
{
    return differences.isEmpty() ? Words::tr("%n 個參數全部相同", nullptr, int(compared))
                                 : Words::tr("%n 個參數不同", nullptr, int(differences.size()));
}

QString VerifiedText(const QString& download, const QString& summary)
{
    return Words::tr("%1，讀回驗證：%2").arg(download, summary);
}

VerifiedParameters ParametersToVerify(const QList<DriveParameter>& file, bool all)
{
    VerifiedParameters verified;
    for (const DriveParameter& parameter : file) {
        if (all || IsDownloadedParameter(parameter.number))
            verified.compared << parameter;
        else
            verified.notCompared << parameter.number;
    }
    return verified;
}

QString NotComparedNote(const QList<int>& notCompared)
{
    if (notCompared.isEmpty())
        return {};
    return Words::tr("（參數下載不寫入的 %1 個參數沒有比較）").arg(notCompared.size());
}

QString NotComparedLine(const QList<int>& notCompared)
{
    QStringList names;
    for (const int number : notCompared)
        names << QStringLiteral("PN%1").arg(number);
    return Words::tr("沒有比較（參數下載不寫入）：%1").arg(names.join(u' '));
}
