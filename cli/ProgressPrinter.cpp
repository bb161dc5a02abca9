/*
 * Prints file progress from several threads under one lock, as a redrawn bar or as separate lines,
 * a choice fixed at construction.
 */
#include "cli/ProgressPrinter.h"

ProgressPrinter::ProgressPrinter(std::FILE* out, bool terminal, bool severalPorts)
    : m_out(out), m_bar(terminal && !severalPorts)
{
}

QString ProgressBar(int percent, int width)
{
    // Clamped so that neither run gets a negative length: 50 percent at width 40 gives 20 of each
    // character.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return QStringLiteral("[%1%2]").arg(QString(filled, u'#'), QString(width - filled, u'.'));
}

void ProgressPrinter::Show(const QString& port, DialogueHost::Stage stage, qsizetype sent, qsizetype total)
{
    const std::lock_guard guard(m_lock);
    if (stage == DialogueHost::Stage::WaitingForConfirmation) {
        // The bar leaves its line open, so that line is ended before the message starts.
        if (m_bar)
            std::fputs("\n", m_out);
        std::fprintf(m_out, "%s: 已送出，等待驅動器確認\n", qUtf8Printable(port));
        std::fflush(m_out);
        return;
    }
    if (stage != DialogueHost::Stage::SendingData || total <= 0)
        return;
    const int percent = int(sent * 100 / total);
    if (m_bar) {
        std::fprintf(m_out, "\r%s %s %3d%% %lld/%lld", qUtf8Printable(port), qUtf8Printable(ProgressBar(percent, 40)),
                     percent, static_cast<long long>(sent), static_cast<long long>(total));
    } else {
        // The default of -1 lets a port's first 0% through. With 1000 pieces, 0 to 9 sent are all
        // 0% and print once.
        if (m_lastPercent.value(port, -1) == percent)
            return;
        m_lastPercent[port] = percent;
        std::fprintf(m_out, "%s: %d%% (%lld/%lld)\n", qUtf8Printable(port), percent, static_cast<long long>(sent),
                     static_cast<long long>(total));
    }
    std::fflush(m_out);
}
