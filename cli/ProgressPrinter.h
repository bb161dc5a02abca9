#pragma once

#include "core/DialogueHost.h"

#include <QMap>
#include <QString>

#include <cstdio>
#include <mutex>

// A file's progress on standard error: a bar redrawn in place when one drive
// writes to a terminal, otherwise a line for each whole percent, named by
// its port. Shared by the jobs' threads.
class ProgressPrinter {
public:
    ProgressPrinter(std::FILE* out, bool terminal, bool severalPorts);

    void Show(const QString& port, DialogueHost::Stage stage, qsizetype sent, qsizetype total);

private:
    std::FILE* m_out;
    bool m_bar;
    std::mutex m_lock;
    QMap<QString, int> m_lastPercent;
};

// The bar of `percent` (0 to 100), `width` characters between brackets.
QString ProgressBar(int percent, int width);
