/*
 * Keeps a list of what a dialogue sent and turns it, with the prompt that failed to come, into a
 * message for the user. The two Note functions extend the last step where they can, so the list
 * stays short and in sending order. The wording functions then name its last step as the one left
 * unanswered and join all the steps as the history.
 */
#include "core/MissingPrompt.h"

#include "core/DurationText.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(MissingPrompt)
};

QString DataText(DialogueKind kind, const SentStep& step)
{
    switch (kind) {
    case DialogueKind::ParameterDownload:
        return Words::tr("參數區塊 %1/%2 行").arg(step.sent).arg(step.total);
    case DialogueKind::ProgramDownload:
        return Words::tr("程式 %1/%2 行").arg(step.sent).arg(step.total);
    case DialogueKind::FirmwareUpdate:
        return Words::tr("韌體檔 %1/%2 行").arg(step.sent).arg(step.total);
    default:
        return Words::tr("資料 %1/%2 行").arg(step.sent).arg(step.total);
    }
}

QString Quoted(const QByteArray& prompt)
{
    return Words::tr("「%1」").arg(QString::fromLatin1(prompt));
}

}  // namespace

void NoteSentCommands(QList<SentStep>& steps, QByteArrayView text)
{
    // Each pass takes one line off the front, the last one even without a line end. Trimming
    // leaves nothing of a bare CR LF, which is noted as an empty command.
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const qsizetype length = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.first(length).toByteArray().trimmed();
        text = text.sliced(length);
        // Only the newest step can grow: A, A, B, A gives A twice, then B, then A once. A data
        // step in between ends a run too.
        if (!steps.isEmpty() && !steps.last().data && steps.last().command == line)
            ++steps.last().times;
        else
            steps.append(SentStep{line});
    }
}

void NoteSentData(QList<SentStep>& steps, qsizetype sent, qsizetype total)
{
    // Later calls overwrite the counts of this step until a command is noted after it.
    if (steps.isEmpty() || !steps.last().data)
        steps.append(SentStep{{}, 1, true});
    steps.last().sent = sent;
    steps.last().total = total;
}

QString SentStepText(DialogueKind kind, const SentStep& step)
{
    if (step.data)
        return DataText(kind, step);
    const QString line = step.command.isEmpty() ? Words::tr("空行") : QString::fromLatin1(step.command);
    return step.times > 1 ? Words::tr("%1 ×%2").arg(line).arg(step.times) : line;
}

QString MissingPromptsText(const QList<MissingPrompt>& missing)
{
    QStringList prompts;
    for (const MissingPrompt& each : missing)
        prompts << Quoted(each.prompt);
    return Words::tr("沒有等到%1").arg(prompts.join(Words::tr("、")));
}

QString PromptStopText(DialogueKind kind, const MissingPrompt& missing)
{
    QStringList sent;
    for (const SentStep& step : missing.sent)
        sent << SentStepText(kind, step);
    const QString after = sent.isEmpty() ? QString() : sent.last();
    // The plural count %n takes an int, so a larger number of bytes is capped at INT_MAX.
    const QString text =
        missing.received > 0
            ? Words::tr("送出 %1 之後，驅動器在 %2內送出 %n 個位元組，但沒有%3：沒有再送出任何位元組（已送出：%4）",
                        nullptr, int(std::min<qint64>(missing.received, INT_MAX)))
            : Words::tr("送出 %1 之後，驅動器在 %2內沒有送出%3：沒有再送出任何位元組（已送出：%4）");
    // One call fills all the places, so a "%1" inside a sent command is not taken for a place to
    // fill.
    return text.arg(after, DurationText(missing.waitedMs), Quoted(missing.prompt), sent.join(Words::tr("、")));
}
