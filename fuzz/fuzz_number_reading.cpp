// The number reading against a plain reading of its stated rules: blanks,
// one sign, the digits of the base, the value clamped to the int range.
#include "platform/NumberReading.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdint>
#include <limits>

namespace {

// The digit's value in any base up to 36; 36 for anything else.
int Digit(char16_t c)
{
    constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    for (int value = 0; value < 36; ++value) {
        if (c == kDigits[value] || (value >= 10 && c == kDigits[value] - u'a' + u'A'))
            return value;
    }
    return 36;
}

std::optional<int> Expected(const QString& text, int base)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\v' ||
                               text[i] == u'\f' || text[i] == u'\r'))
        ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        sign = text[i++] == u'-' ? -1 : 1;
    // Past 2^31 the value no longer matters: it is clamped whatever follows.
    constexpr std::int64_t kBeyond = std::int64_t(1) << 31;
    std::int64_t value = 0;
    qsizetype digits = 0;
    for (; i < text.size() && Digit(text[i].unicode()) < base; ++i, ++digits) {
        if (value <= kBeyond)
            value = value * base + Digit(text[i].unicode());
    }
    if (digits == 0)
        return std::nullopt;
    const std::int64_t signedValue = sign * value;
    if (signedValue > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (signedValue < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(signedValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // The program reads in bases 10 and 16; the rules hold for every base.
    const int base = input.ConsumeBool() ? (input.ConsumeBool() ? 16 : 10) : input.ConsumeIntegralInRange(2, 36);
    const bool wide = input.ConsumeBool();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString text = wide ? QString(reinterpret_cast<const QChar*>(rest.data()), qsizetype(rest.size() / 2))
                              : QString::fromLatin1(rest.data(), qsizetype(rest.size()));

    const std::optional<int> number = ReadNumberIfAny(text, base);
    FUZZ_CHECK(number == Expected(text, base));
    FUZZ_CHECK(ReadNumber(text, base) == number.value_or(0));
    return 0;
}
