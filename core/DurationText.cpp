#include "core/DurationText.h"

QString DurationText(qint64 milliseconds)
{
    if (milliseconds >= 60'000 && milliseconds % 60'000 == 0)
        return QStringLiteral("%1 分鐘").arg(milliseconds / 60'000);
    if (milliseconds >= 1000 && milliseconds % 1000 == 0)
        return QStringLiteral("%1 秒").arg(milliseconds / 1000);
    return QStringLiteral("%1 ms").arg(milliseconds);
}
