#pragma once

#include "core/DialogueHost.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>
#include <optional>

// Where one drive's command stands: what it does (its task, "程式下載"), and
// within a dialogue its stage and how far its file has gone.
struct ProgressStep {
    QString task;
    std::optional<DialogueHost::Stage> stage;
    qsizetype sent = 0;
    qsizetype total = 0;

    // The same task at the same stage, wherever its file stands.
    bool SameStage(const ProgressStep& other) const { return task == other.task && stage == other.stage; }
};

// The step in words: "程式下載：傳送中 37/100".
QString StepText(const ProgressStep& step);

// How the progress is shown on standard error: not at all (--quiet); on a
// terminal, a line a drive redrawn in place; otherwise (a file, a pipe, or
// more drives than the terminal has rows) a line for each change of stage
// and each further tenth of a file.
enum class ProgressMode { Quiet, Terminal, Lines };
ProgressMode ChooseProgressMode(bool quiet, bool terminal, qsizetype drives, int rows);

// Whether a step is worth a line of its own after `last` (none: the drive's
// first): a new stage, or a file a further tenth along.
bool WorthALine(const std::optional<ProgressStep>& last, const ProgressStep& next);

// The progress of every drive of a run, shared by the jobs' threads. On a
// terminal each drive has its line, in the order the ports were given, cut
// to the terminal's width; escape sequences go to a terminal alone. A write
// that fails ends the progress: nothing more is written.
class ProgressPrinter {
public:
    ProgressPrinter(std::FILE* out, ProgressMode mode, const QStringList& ports, int columns);

    void Show(const QString& port, const ProgressStep& step);
    // What the user has to do now, told once and whole, above the drives'
    // lines on a terminal.
    void Say(const QString& port, const QString& text);
    // The drive's last word: its outcome code (the sentence is the result's,
    // on standard output).
    void End(const QString& port, const QString& code);

private:
    void Draw(const QString& port, const QString& text);
    QString LineOf(const QString& port) const;
    void DrawAll();
    void Write(const QString& text);

    std::FILE* m_out;
    ProgressMode m_mode;
    QStringList m_ports;
    int m_columns;
    int m_nameWidth = 0;
    std::mutex m_lock;
    bool m_drawn = false;            // the terminal's lines are there
    QMap<QString, QString> m_texts;      // each drive's line on a terminal, without its name
    QMap<QString, ProgressStep> m_last;  // each drive's last step given a line of its own
};

// The bar of `percent` (0 to 100), `width` characters between brackets.
QString ProgressBar(int percent, int width);
// `text` cut to `columns` columns of a terminal (a Chinese character takes two).
QString FitToColumns(const QString& text, int columns);
