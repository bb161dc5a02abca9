/*
 * Turns one line of text into named numbers. ReadValueLine splits the line into words, which are
 * views into it, looks for a marker in each and lets ReadNumber judge the candidate values. Names
 * from the line pass through NameOf, plain numbers are named by a counter, and Put merges repeated
 * names so that a series appears once.
 */
#include "core/ValueLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

bool IsSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The line's words: what stands between separators.
QList<QByteArrayView> Words(QByteArrayView line)
{
    // Runs of separators give no empty word, so an empty field keeps no place: "1,,3" gives series
    // "1" = 1 and "2" = 3.
    QList<QByteArrayView> words;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        if (i > start)
            words.append(line.sliced(start, i - start));
    }
    return words;
}

void Put(QList<LineValue>& values, const QString& name, double value)
{
    for (LineValue& earlier : values) {
        if (earlier.name == name) {
            earlier.value = value;
            return;
        }
    }
    values.append({name, value});
}

// The series' name a word gives, cut at kLongestSeriesName but not inside a
// character; nothing for one with a control character (a NUL, an escape, a
// C1 code), which would end or garble a log's line and a terminal's text.
std::optional<QString> NameOf(QByteArrayView text)
{
    QString name = QString::fromUtf8(text);
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;
    // With a high surrogate at index 31 the cut falls to 31 units, so no half pair is left. Longer
    // names that agree up to the cut share one series.
    if (name.size() > kLongestSeriesName)
        name.truncate(name[kLongestSeriesName - 1].isHighSurrogate() ? kLongestSeriesName - 1 : kLongestSeriesName);
    return name;
}

void PutNamed(QList<LineValue>& values, QByteArrayView name, double value)
{
    if (const std::optional<QString> named = NameOf(name))
        Put(values, *named, value);
}

// Only the first marker splits a word: "a=b:3" has the name "a" and the value "b:3", which is no
// number.
qsizetype Marker(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == ':' || text[i] == '=')
            return i;
    }
    return -1;
}

}  // namespace

bool ReadNumber(QByteArrayView text, double* value)
{
    // The shape is checked before from_chars reads it: "+-5" would otherwise pass, since the "+"
    // is skipped below and "-5" is a valid number.
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < size && IsDigit(text[i]))
        ++i, ++digits;
    if (i < size && text[i] == '.') {
        ++i;
        while (i < size && IsDigit(text[i]))
            ++i, ++digits;
    }
    // ".5" and "5." have a digit and pass; "." and an empty text stop here, which makes text[0]
    // below valid.
    if (digits == 0)
        return false;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        qsizetype exponent = 0;
        while (i < size && IsDigit(text[i]))
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    if (i != size)
        return false;
    // from_chars takes no leading "+".
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    double read = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + size, read);
    // "1e999" has the right shape but fits no double and is refused here; *value is written only
    // on success.
    if (error != std::errc() || end != text.data() + size || !std::isfinite(read))
        return false;
    *value = read;
    return true;
}

QList<LineValue> ReadValueLine(QByteArrayView line)
{
    const QList<QByteArrayView> words = Words(line);
    QList<LineValue> values;
    int plain = 0;
    double number = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QByteArrayView word = words[w];
        const qsizetype marker = Marker(word);
        if (marker < 0) {
            // "name : value" and "name = value": a name, then the marker alone.
            if (w + 2 < words.size() && (words[w + 1] == ":" || words[w + 1] == "=")) {
                if (ReadNumber(words[w + 2], &number))
                    PutNamed(values, word, number);
                // All three words are used up even when the last is no number, so "a : x 5" gives
                // just series "1" = 5.
                w += 2;
            } else if (ReadNumber(word, &number)) {
                // The counter moves only for a plain number that was read: "x 7 b=2 8" gives "1" =
                // 7, "b" = 2, "2" = 8.
                Put(values, QString::number(++plain), number);
            }
            continue;
        }
        if (marker == 0)
            continue;  // a marker with no name before it names nothing
        const QByteArrayView name = word.first(marker);
        QByteArrayView valueText = word.sliced(marker + 1);
        if (valueText.isEmpty() && w + 1 < words.size())
            valueText = words[++w];  // "name: value"
        if (ReadNumber(valueText, &number))
            PutNamed(values, name, number);
    }
    return values;
}
