#pragma once

#include <QStringView>

#include <deque>
#include <functional>

// Breaks a growing text into the lines a view of a given width shows: a new
// line after each line break (CR LF, a lone LF or a lone CR) and where a line
// would get wider than the view, after its last blank or hyphen if it has
// one, else before the character that does not fit. Appending costs in
// proportion to the appended text only.
class LineLayout {
public:
    using CharWidth = std::function<double(char16_t)>;

    LineLayout(double width, CharWidth charWidth);

    // Lays out text[from, text.size()); text[0, from) must be what was laid out before.
    void Append(QStringView text, qsizetype from);
    // Starts over for a new width; the text is laid out again.
    void Reset(double width, QStringView text);

    qsizetype LineCount() const { return qsizetype(m_starts.size()); }
    qsizetype LineStart(qsizetype line) const { return m_starts[line]; }
    // The end of the line's characters, its line break excluded.
    qsizetype LineEnd(QStringView text, qsizetype line) const;
    // The line that holds the character at `offset` (the last line for the end of the text).
    qsizetype LineOf(qsizetype offset) const;

private:
    void StartLine(qsizetype start);

    double m_width;
    CharWidth m_charWidth;
    // A deque, not a vector: an endless stream's line list grows without ever
    // being copied whole.
    std::deque<qsizetype> m_starts{0};
    double m_lineWidth = 0;
    qsizetype m_breakAfter = 0;  // after the last blank or hyphen of the line; 0 for none
    double m_widthAtBreak = 0;
    bool m_afterCr = false;
};
