/*
 * Lays out cells by display width in two passes: the first finds the widest cell of each column,
 * the second pads the cells to it.
 */
#include "cli/TextTable.h"

namespace {

bool IsWide(char32_t code)
{
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
}

}  // namespace

int DisplayWidth(const QString& text)
{
    int width = 0;
    // Counted by code point, so a character held as a surrogate pair is not counted twice.
    for (char32_t code : text.toUcs4())
        width += IsWide(code) ? 2 : 1;
    return width;
}

QString TextTable(const QList<QStringList>& rows)
{
    QList<int> widths;
    for (const QStringList& row : rows) {
        // Rows may differ in length; a column first met here starts at width 0.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    }
    QString table;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            line += row[column];
            // A row's last cell gets no padding. In a column 6 wide, a cell of width 4 gets 4
            // spaces, two of them the gap.
            if (column + 1 < row.size())
                line += QString(widths[column] - DisplayWidth(row[column]) + 2, u' ');
        }
        table += line + u'\n';
    }
    return table;
}
