/*
 * Keeps one service number for the whole process and checks texts that should hold one.
 */
#include "pages/ServiceNumber.h"

namespace {

int g_serviceNumber = 0;

}  // namespace

int ServiceNumber()
{
    return g_serviceNumber;
}

void SetServiceNumber(int number)
{
    g_serviceNumber = number;
}

std::optional<int> ParseServiceNumber(const QString& text)
{
    if (text.size() != 3)
        return std::nullopt;
    // Checked digit by digit because toInt alone would also accept a sign, as in "+12".
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toInt();
}
