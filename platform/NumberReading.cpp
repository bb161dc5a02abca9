/*
 * Reads integers out of text in one pass: blanks, sign, digits. ReadNumber only replaces the
 * missing result of ReadNumberIfAny with 0.
 */
#include "platform/NumberReading.h"

#include <cstdint>
#include <limits>

namespace {

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    // Higher than any base up to 36, so such a character ends the number.
    return 99;
}

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

}  // namespace

int ReadNumber(QStringView text, int base)
{
    return ReadNumberIfAny(text, base).value_or(0);
}

std::optional<int> ReadNumberIfAny(QStringView text, int base)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // One more than the largest int, which is the size of the smallest one, so -2147483648 is read
    // exactly. The 64-bit value has room for one more digit before each clamp.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t value = 0;
    const qsizetype firstDigit = i;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        // "12ab" gives 12 in base 10 but 4779 in base 16.
        if (digit >= base)
            break;
        value = value * base + digit;
        if (value > limit)
            value = limit;  // stays clamped; further digits cannot bring it back
    }
    if (i == firstDigit)
        return std::nullopt;
    if (negative)
        return int(-value);
    // The limit itself fits only with a minus sign, so a positive value there becomes the largest
    // int.
    return value >= limit ? std::numeric_limits<int>::max() : int(value);
}
