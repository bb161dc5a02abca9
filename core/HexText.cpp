/*
 * Converts between the terminal's hex text, plain text and the bytes that are sent. Both hex
 * readers share ParseHexText, so they treat odd characters alike.
 */
#include "core/HexText.h"

namespace {

int HexValue(QChar c)
{
    const char16_t code = c.unicode();
    if (code >= u'0' && code <= u'9')
        return code - 0x30;
    // 'A' is 0x41 and gives 10; a character that is no digit wraps into a byte, so '-' (0x2D)
    // gives 0xF6.
    return (code - 0x37) & 0xFF;
}

// HexValue counts letters from 'A': an 'a' left as it is would give 42.
char16_t UpperCase(char16_t code)
{
    return code >= u'a' && code <= u'z' ? code - 0x20 : code;
}

}  // namespace

QByteArray ParseHexText(QStringView text)
{
    // The added 1 lets the last pair lack its separator: "01-03" has 5 characters and gives 2
    // pairs, "01-0" gives 1.
    const qsizetype pairs = (text.size() + 1) / 3;
    QByteArray bytes;
    bytes.reserve(pairs);
    for (qsizetype p = 0; p < pairs; ++p) {
        const int high = HexValue(QChar(UpperCase(text[3 * p].unicode())));
        const int low = HexValue(QChar(UpperCase(text[3 * p + 1].unicode())));
        bytes.append(char((16 * high + low) & 0xFF));
    }
    return bytes;
}

QString HexTextFromText(QStringView text)
{
    QString hex;
    hex.reserve(text.size() * 3);
    for (QChar c : text)
        hex += QStringLiteral("%1-").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

QString TextFromHexText(QStringView text)
{
    const QByteArray bytes = ParseHexText(text);
    QString result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        result[i] = QChar(static_cast<uchar>(bytes[i]));
    return result;
}

bool HexKeyAccepted(QChar typed, qsizetype textLength)
{
    const char16_t code = typed.unicode();
    if (code == u'\b' || code == u'.')
        return true;
    const bool digit = (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
    // After "01" the length is 2, so a separator is due; at 0, 1 or 3 a digit is.
    const bool separatorPlace = textLength % 3 == 2;
    if (digit)
        return !separatorPlace;
    if (code == u'-')
        return separatorPlace;
    return false;
}

QByteArray LowBytes(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    return bytes;
}

QByteArray LineBytes(QStringView text)
{
    QByteArray bytes = LowBytes(text);
    // A text ending in LF alone still gets the full CR LF.
    if (!text.isEmpty() && !text.endsWith(u"\r\n"))
        bytes += "\r\n";
    return bytes;
}
