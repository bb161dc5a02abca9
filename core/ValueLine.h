#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// One value a line of the stream carries: the series it belongs to and the
// number. A value given as "name:value" or "name=value" belongs to the series
// of that name; a plain number to the series of its place among the line's
// plain numbers, "1", "2", ...
struct LineValue {
    QString name;
    double value = 0;
    bool operator==(const LineValue&) const = default;
};

// The longest series name kept, in UTF-16 units; a longer one is cut there
// (before a character that would not fit whole).
inline constexpr qsizetype kLongestSeriesName = 32;

// Whether `text` is a whole decimal number: a sign, digits with or without a
// point and decimals, an exponent; finite once read. Nothing else: no blanks,
// no units, no "inf" or "nan", no hexadecimal.
bool ReadNumber(QByteArrayView text, double* value);

// The values of one line of the stream, its line end already taken off (a
// CR left before the end is a blank). Fields are apart by commas, blanks or
// tabs; a field is a number, "name:number" or "name=number" (also with blanks
// around the ":" or "="); words that are neither are left out, so a line
// with no number gives nothing, and so is a pair whose name holds a control
// character. A name that comes twice in a line keeps its last value, in the
// place of its first.
QList<LineValue> ReadValueLine(QByteArrayView line);
