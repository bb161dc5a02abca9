// The terminal's hex text and the CRC helper. Any text decodes pair by pair;
// the hex text of some bytes, however it is written, decodes to those bytes;
// a frame with its CRC added checks out.
#include "core/Crc16Modbus.h"
#include "core/HexText.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

// Two digits and a separator a byte, in either case, with or without the
// last separator.
QString HexOf(const QByteArray& bytes, bool lowerCase, QChar separator, bool lastSeparator)
{
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    QString text;
    for (char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += QLatin1Char(digits[value >> 4]);
        text += QLatin1Char(digits[value & 0xF]);
        text += separator;
    }
    if (!lastSeparator && !text.isEmpty())
        text.chop(1);
    return text;
}

void CheckAnyText(const QString& text)
{
    const QByteArray bytes = ParseHexText(text);
    FUZZ_CHECK(bytes.size() == (text.size() + 1) / 3);
    FUZZ_CHECK(TextFromHexText(text) == QString::fromLatin1(bytes));

    const QByteArray low = LowBytes(text);
    FUZZ_CHECK(low.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_CHECK(static_cast<unsigned char>(low[i]) == (text[i].unicode() & 0xFF));
    const bool ended = text.isEmpty() || text.endsWith(QStringLiteral("\r\n"));
    FUZZ_CHECK(LineBytes(text) == (ended ? low : low + "\r\n"));
}

void CheckBytes(const QByteArray& bytes, bool lowerCase, QChar separator, bool lastSeparator)
{
    const QString hex = HexOf(bytes, lowerCase, separator, lastSeparator);
    FUZZ_CHECK(ParseHexText(hex) == bytes);
    const QString latin1 = QString::fromLatin1(bytes);
    FUZZ_CHECK(HexTextFromText(latin1) == HexOf(bytes, false, u'-', true));
    FUZZ_CHECK(TextFromHexText(HexTextFromText(latin1)) == latin1);

    // The CRC goes on low byte first, and a frame followed by its CRC leaves
    // a CRC of 0.
    const QString framed = AddCrcText(HexOf(bytes, false, u'-', lastSeparator));
    const QByteArray frame = ParseHexText(framed);
    FUZZ_CHECK(frame.size() == bytes.size() + 2 && frame.startsWith(bytes));
    FUZZ_CHECK(Crc16Modbus(reinterpret_cast<const std::uint8_t*>(frame.constData()), std::size_t(frame.size())) == 0);
    FUZZ_CHECK(RemoveCrcText(framed) == HexOf(bytes, false, u'-', false));
}

// Typed one key after another, what the filter lets through stays on the
// grid: digits in the pairs, a hyphen after each pair.
void CheckTyping(const QString& keys)
{
    QString typed;
    for (QChar key : keys) {
        if (key == u'\b' || key == u'.' || !HexKeyAccepted(key, typed.size()))
            continue;
        typed += key;
    }
    for (qsizetype i = 0; i < typed.size(); ++i)
        FUZZ_CHECK((i % 3 == 2) == (typed[i] == u'-'));
    // Decoded and written again, its pairs come back in upper case; a last
    // pair gets its hyphen, a lone last digit is dropped.
    QString pairs = typed.toUpper();
    if (pairs.size() % 3 == 2)
        pairs += u'-';
    pairs.chop(pairs.size() % 3);
    FUZZ_CHECK(HexTextFromText(TextFromHexText(typed)) == pairs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool lowerCase = input.ConsumeBool();
    const bool lastSeparator = input.ConsumeBool();
    const QChar separator(input.ConsumeIntegral<char16_t>());
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));
    const QString text(reinterpret_cast<const QChar*>(rest.data()), qsizetype(rest.size() / 2));

    CheckAnyText(text);
    CheckAnyText(QString::fromLatin1(bytes));
    CheckBytes(bytes, lowerCase, separator, lastSeparator);
    CheckTyping(QString::fromLatin1(bytes));
    return 0;
}
