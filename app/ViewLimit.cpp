/*
 * Checks a limit's length, then its digits, then its range.
 */
#include "app/ViewLimit.h"

std::optional<int> ParseViewLimitMb(const QString& text)
{
    // Nine digits at most, so toInt below cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int megabytes = text.toInt();
    if (megabytes < 1 || megabytes > kLargestViewLimitMb)
        return std::nullopt;
    return megabytes;
}
