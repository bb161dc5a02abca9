/*
 * Finds parameters in the stored block by searching its text for the key, without parsing the
 * lines. The two readers share ValueStart; RewriteParameter builds the command to send and the
 * block as it stands afterwards, and hands both back without changing its input.
 */
#include "core/ParameterBlock.h"

#include "platform/NumberReading.h"
#include "core/Commands.h"

namespace {

QString Key(int n)
{
    // The "=" belongs to the key, so a search for PN1 does not stop at PN11.
    return QStringLiteral("PN%1=").arg(n);
}

// Where the value of parameter n begins, or -1.
qsizetype ValueStart(QStringView block, int n)
{
    const QString key = Key(n);
    const qsizetype at = block.indexOf(key);
    return at > 0 ? at + key.size() : -1;
}

}  // namespace

std::optional<int> ParameterNumber(QStringView block, int n, int base)
{
    const qsizetype start = ValueStart(block, n);
    if (start < 0)
        return std::nullopt;
    // The text handed over runs to the end of the block, later lines included.
    return ReadNumber(block.mid(start), base);
}

std::optional<QString> ParameterCharacters(QStringView block, int n, int place, int count)
{
    const qsizetype start = ValueStart(block, n);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + place - 1;
    if (from + count > block.size())
        return QString();
    return block.mid(from, count).toString();
}

ParameterWrite RewriteParameter(const QString& block, int n, int position, int value)
{
    if (block.isEmpty())
        return {QString(), block};
    const QString key = Key(n);
    const qsizetype at = block.indexOf(key);
    const bool character = position >= 0 && position <= 3;

    if (at < 0) {
        // One character can't be written without the other four, which only the block could
        // supply.
        if (character)
            return {QString(), block};
        const QString command = command::WriteParameter(n, value);
        QString updated = block;
        const qsizetype close = updated.lastIndexOf(u'}');
        updated.insert(close < 0 ? updated.size() : close, command);
        return {command, updated};
    }

    const qsizetype lineFeed = block.indexOf(u'\n', at);
    QString command;
    if (character) {
        QString characters = block.mid(at + key.size(), 5);
        // A value shorter than five characters pulls in its line end: "123" followed by CR LF
        // gives five characters but is refused here.
        if (characters.size() < 5 || characters.contains(u'\r') || characters.contains(u'\n'))
            return {QString(), block};
        // Positions count from the right. Value 12 at position 1 replaces index 3, so "01234"
        // becomes "012C4".
        characters[5 - position - 1] = QString::number(unsigned(value), 16).toUpper()[0];
        command = command::WriteParameter(n, characters);
    } else {
        command = command::WriteParameter(n, value);
    }
    // Only the key's own line: the same text elsewhere in the block stays.
    QString updated = block;
    if (lineFeed >= 0)
        updated.replace(at, lineFeed - at + 1, command);
    return {command, updated};
}
