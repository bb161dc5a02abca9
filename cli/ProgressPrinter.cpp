/*
 * Shows on one stream how each drive's command is getting on, fed by Show, Say and End from
 * several threads. Those three take the lock and the private methods rely on it, so a private
 * method must not call back into them. In Lines mode a step is printed if WorthALine finds it new
 * against the last one printed. In Terminal mode each port's latest text is kept, and once the
 * block is drawn the cursor rests on the line under it between calls, from where moves up are
 * counted.
 */
#include "cli/ProgressPrinter.h"

#include "cli/TextTable.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProgressPrinter)
};

constexpr int kBarWidth = 20;

int Tenth(const ProgressStep& step)
{
    // Clamped first, so the result stays within 0 and 10: 37 of 100 gives 3, a count past the
    // total gives 10.
    return step.total > 0 ? int(std::clamp<qsizetype>(step.sent, 0, step.total) * 10 / step.total) : 0;
}

}  // namespace

QString StepText(const ProgressStep& step)
{
    if (!step.stage)
        return step.task;
    switch (*step.stage) {
    case DialogueHost::Stage::WaitingForDrive:
        return Words::tr("%1：等待驅動器").arg(step.task);
    case DialogueHost::Stage::SendingData:
        return Words::tr("%1：傳送中 %2/%3").arg(step.task).arg(step.sent).arg(step.total);
    case DialogueHost::Stage::WaitingForConfirmation:
        return Words::tr("%1：已送出，等待驅動器確認").arg(step.task);
    }
    return step.task;
}

// Fewer drives than rows, not as many: the cursor needs the row below the last line, so 24 rows
// hold 23 drives.
ProgressMode ChooseProgressMode(bool quiet, bool terminal, qsizetype drives, int rows)
{
    if (quiet)
        return ProgressMode::Quiet;
    // Lines that scrolled off the top can no longer be redrawn.
    return terminal && drives < rows ? ProgressMode::Terminal : ProgressMode::Lines;
}

bool WorthALine(const std::optional<ProgressStep>& last, const ProgressStep& next)
{
    if (!last || !last->SameStage(next))
        return true;
    // After a line at 37 of 100, 39 prints nothing, as both give 3; 40 gives 4 and prints. A count
    // that falls back prints nothing.
    return next.stage == DialogueHost::Stage::SendingData && Tenth(next) > Tenth(*last);
}

QString ProgressBar(int percent, int width)
{
    // 37 percent of 20 is 7.4, cut to 7: seven # and thirteen dots. The clamp keeps both counts
    // from going negative.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return QStringLiteral("[%1%2]").arg(QString(filled, u'#'), QString(width - filled, u'.'));
}

QString FitToColumns(const QString& text, int columns)
{
    QString fitted;
    int used = 0;
    // Goes by whole code points, so a surrogate pair is not split. A two-column character that
    // would straddle the limit is left out: 5 columns hold two of them.
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        used += DisplayWidth(character);
        if (used > columns)
            break;
        fitted += character;
    }
    return fitted;
}

ProgressPrinter::ProgressPrinter(std::FILE* out, ProgressMode mode, const QStringList& ports, int columns)
    : m_out(out), m_mode(mode), m_ports(ports), m_columns(columns)
{
    for (const QString& port : ports)
        m_nameWidth = std::max(m_nameWidth, DisplayWidth(port));
}

void ProgressPrinter::Show(const QString& port, const ProgressStep& step)
{
    const std::lock_guard guard(m_lock);
    if (m_mode == ProgressMode::Quiet)
        return;
    if (m_mode == ProgressMode::Lines) {
        const auto last = m_last.constFind(port);
        if (!WorthALine(last == m_last.cend() ? std::nullopt : std::optional(*last), step))
            return;
        m_last[port] = step;
        Write(QStringLiteral("%1: %2\n").arg(port, StepText(step)));
        return;
    }
    QString text = StepText(step);
    // A total of zero would divide by zero below; such a step keeps the plain wording of StepText.
    if (step.stage == DialogueHost::Stage::SendingData && step.total > 0)
        text = Words::tr("%1：傳送中 %2 %3/%4")
                   .arg(step.task, ProgressBar(int(step.sent * 100 / step.total), kBarWidth))
                   .arg(step.sent)
                   .arg(step.total);
    Draw(port, text);
}

void ProgressPrinter::Say(const QString& port, const QString& text)
{
    const std::lock_guard guard(m_lock);
    if (m_mode == ProgressMode::Quiet)
        return;
    const QString line = QStringLiteral("%1: %2\n").arg(port, text);
    // Before the first draw there is no block to move over, and going up would wipe other output.
    if (m_mode == ProgressMode::Lines || !m_drawn) {
        Write(line);
        return;
    }
    // Up to the first drive's line, everything below it cleared; the words,
    // then the drives' lines again under them.
    Write(QStringLiteral("\x1b[%1A\r\x1b[J").arg(m_ports.size()) + line);
    m_drawn = false;
    DrawAll();
}

void ProgressPrinter::End(const QString& port, const QString& code)
{
    const std::lock_guard guard(m_lock);
    if (m_mode == ProgressMode::Quiet)
        return;
    const QString text = Words::tr("結束：%1").arg(code);
    if (m_mode == ProgressMode::Lines)
        Write(QStringLiteral("%1: %2\n").arg(port, text));
    else
        Draw(port, text);
}

QString ProgressPrinter::LineOf(const QString& port) const
{
    const QString name = port + QString(m_nameWidth - DisplayWidth(port), u' ');
    // One column stays free: a line that reached the edge could wrap onto a second row, and the
    // moves up would then miss.
    return FitToColumns(QStringLiteral("%1  %2").arg(name, m_texts.value(port)), std::max(m_columns - 1, 1));
}

// The drives' lines, the cursor under them. Each starts at its line's
// start, also on a terminal that takes a line feed for a move down alone.
void ProgressPrinter::DrawAll()
{
    QString lines;
    for (const QString& port : m_ports)
        lines += QStringLiteral("\r\x1b[2K") + LineOf(port) + u'\n';
    Write(lines);
    m_drawn = true;
}

void ProgressPrinter::Draw(const QString& port, const QString& text)
{
    m_texts[port] = text;
    if (!m_drawn) {
        DrawAll();
        return;
    }
    // Of three ports the first is 3 up, the last 1. The port must be one given to the constructor,
    // or indexOf gives -1 and the move goes too far.
    const qsizetype up = m_ports.size() - m_ports.indexOf(port);
    Write(QStringLiteral("\x1b[%1A\r\x1b[2K%2\x1b[%1B\r").arg(up).arg(LineOf(port)));
}

// A stream that failed (a reader that left, a full disk) gets no more: the
// progress stops there, and the drives' dialogues go on to their ends.
void ProgressPrinter::Write(const QString& text)
{
    if (m_mode != ProgressMode::Quiet && (std::fputs(text.toUtf8().constData(), m_out) < 0 || std::fflush(m_out) != 0))
        m_mode = ProgressMode::Quiet;
}
