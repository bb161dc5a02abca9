#include "core/DurationText.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(DurationText)
};

} // namespace

QString DurationText(qint64 milliseconds)
{
    if (milliseconds >= 60'000 && milliseconds % 60'000 == 0)
        return Words::tr("%1 分鐘").arg(milliseconds / 60'000);
    if (milliseconds >= 1000 && milliseconds % 1000 == 0)
        return Words::tr("%1 秒").arg(milliseconds / 1000);
    return QStringLiteral("%1 ms").arg(milliseconds);
}
