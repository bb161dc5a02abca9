/*
 * Looks for the first code point above U+00FF and words the refusal with its place, counted from
 * 1, and its code.
 */
#include "cli/CommandText.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(CommandText)
};

}  // namespace

QString ByteCharacterProblem(const QString& text, const QString& what)
{
    // Whole code points, so that a surrogate pair counts as one character and is shown unbroken.
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t code = characters[i];
        if (code <= 0xFF)
            continue;
        return Words::tr("%1 的第 %2 個字元「%3」（U+%4）不是單一位元組的字元：驅動器的命令語言沒有這個字元")
            .arg(what)
            .arg(i + 1)
            .arg(QString::fromUcs4(&code, 1))
            .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}
