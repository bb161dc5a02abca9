// The reply block among received bytes, and the pages' reading and rewriting
// of a parameter block. The input's last bytes choose the parameter, the
// character and the value; the rest is what was received.
#include "core/ParameterBlock.h"
#include "core/ReplyBlock.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace {

// From the last "}" back to the last "{" before it.
QByteArray ExpectedReplyBlock(const QByteArray& received)
{
    qsizetype close = -1;
    for (qsizetype i = 0; i < received.size(); ++i) {
        if (received[i] == '}')
            close = i;
    }
    qsizetype open = -1;
    for (qsizetype i = 0; i < close; ++i) {
        if (received[i] == '{')
            open = i;
    }
    if (open < 0)
        return {};
    return received.mid(open, close - open + 1);
}

// A write changes the line of the parameter's first key, from the key up to
// its LF, into the line it sends, and nothing else; where the key is missing a
// whole write adds its line before the last "}".
void CheckWrite(const QString& block, int n, int position, int value)
{
    const ParameterWrite write = RewriteParameter(block, n, position, value);
    const QString key = QStringLiteral("PN%1=").arg(n);
    const qsizetype at = block.indexOf(key);
    const bool character = position >= 0 && position <= 3;
    if (block.isEmpty() || (at < 0 && character)) {
        FUZZ_CHECK(write.command.isEmpty() && write.block == block);
        return;
    }
    if (at < 0) {
        FUZZ_CHECK(write.command == key + QString::number(value) + QStringLiteral("\r\n"));
        const qsizetype close = block.lastIndexOf(u'}');
        FUZZ_CHECK(write.block == QString(block).insert(close < 0 ? block.size() : close, write.command));
        return;
    }
    QString expected;
    if (character) {
        QString characters = block.mid(at + key.size(), 5);
        if (characters.size() < 5 || characters.contains(u'\r') || characters.contains(u'\n')) {
            FUZZ_CHECK(write.command.isEmpty() && write.block == block);
            return;
        }
        unsigned leading = unsigned(value);  // the value's first hexadecimal digit
        while (leading >= 16)
            leading /= 16;
        characters[4 - position] = QLatin1Char("0123456789ABCDEF"[leading]);
        expected = key + characters + QStringLiteral("\r\n");
    } else {
        expected = key + QString::number(value) + QStringLiteral("\r\n");
    }
    FUZZ_CHECK(write.command == expected);
    const qsizetype lineFeed = block.indexOf(u'\n', at);
    if (lineFeed < 0) {
        FUZZ_CHECK(write.block == block);
        return;
    }
    FUZZ_CHECK(write.block == QString(block).replace(at, lineFeed - at + 1, write.command));
    // Read back, the page finds what it wrote.
    if (at > 0 && character)
        FUZZ_CHECK(ParameterCharacters(write.block, n, 5 - position) == write.command.mid(key.size() + 4 - position, 1));
    if (at > 0 && !character)
        FUZZ_CHECK(ParameterNumber(write.block, n) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int n = input.ConsumeIntegralInRange(1, 99);
    const int place = input.ConsumeIntegralInRange(1, 5);
    const int count = input.ConsumeIntegralInRange(1, 2);
    const int position = input.ConsumeIntegralInRange(-1, 3);
    const int value = input.ConsumeIntegral<int>();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QByteArray received(bytes.data(), qsizetype(bytes.size()));

    FUZZ_CHECK(ReplyBlockIn(received) == ExpectedReplyBlock(received));

    // The page keeps what the view shows: one character per byte.
    const QString block = QString::fromLatin1(received);
    const std::optional<int> number = ParameterNumber(block, n);
    const std::optional<QString> characters = ParameterCharacters(block, n, place, count);
    FUZZ_CHECK(number.has_value() == characters.has_value());
    if (characters)
        FUZZ_CHECK(characters->isEmpty() || characters->size() == count);
    CheckWrite(block, n, position, value);
    return 0;
}
