#pragma once

#include "core/DialogueEnding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What a dialogue had sent, a step at a time: a command line (the same line
// several times in a row is one step), or the lines of its data gone out.
struct SentStep {
    QByteArray command;  // the line without its line end; empty: an empty line
    int times = 1;
    bool data = false;   // instead of a command: `sent` of the data's `total` lines
    qsizetype sent = 0;
    qsizetype total = 0;

    bool operator==(const SentStep&) const = default;
};

// Adds the lines of `text` (commands, each ending in CR LF) to `steps`.
void NoteSentCommands(QList<SentStep>& steps, QByteArrayView text);
// `sent` of the data's `total` lines are out: the data's step, made by the
// first call.
void NoteSentData(QList<SentStep>& steps, qsizetype sent, qsizetype total);

// A prompt a dialogue waited for in vain.
struct MissingPrompt {
    QByteArray prompt;
    int waitedMs = 0;
    // Bytes the drive sent during the wait: it answered, but not the prompt.
    qint64 received = 0;
    // The dialogue's data had gone out whole: the prompt was its confirmation.
    bool afterData = false;
    // What the dialogue had sent when the wait began; its last step is the
    // one the prompt answers.
    QList<SentStep> sent;
};

// A step in words: "DLC", "空行 ×21", "程式 200/200 行".
QString SentStepText(DialogueKind kind, const SentStep& step);
// The prompts a dialogue went on without, for its ending: 沒有等到「A」、「B」.
QString MissingPromptsText(const QList<MissingPrompt>& missing);
// The ending of a dialogue that stopped at a prompt that did not come: what
// it answers, how long it was waited for, whether anything else came, and
// what had been sent.
QString PromptStopText(DialogueKind kind, const MissingPrompt& missing);
