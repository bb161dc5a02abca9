#include "app/LineLayout.h"

#include <algorithm>

LineLayout::LineLayout(double width, CharWidth charWidth) : m_width(width), m_charWidth(std::move(charWidth))
{
}

void LineLayout::Reset(double width, QStringView text)
{
    m_width = width;
    m_starts.assign(1, 0);
    m_lineWidth = 0;
    m_breakAfter = 0;
    m_widthAtBreak = 0;
    m_afterCr = false;
    Append(text, 0);
}

void LineLayout::StartLine(qsizetype start)
{
    m_starts.push_back(start);
    m_lineWidth = 0;
    m_breakAfter = 0;
    m_widthAtBreak = 0;
}

void LineLayout::Append(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' && m_afterCr) {
            m_starts.back() = i + 1;  // the LF of a CR LF belongs to the break the CR made
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == u'\r';
        if (c == u'\n' || c == u'\r') {
            StartLine(i + 1);
            continue;
        }
        const double width = m_charWidth(c);
        while (m_lineWidth + width > m_width && i > m_starts.back()) {
            if (m_breakAfter > m_starts.back() && m_breakAfter <= i) {
                const double carried = m_lineWidth - m_widthAtBreak;
                StartLine(m_breakAfter);
                m_lineWidth = carried;
            } else {
                StartLine(i);
            }
        }
        m_lineWidth += width;
        if (c == u' ' || c == u'-') {
            m_breakAfter = i + 1;
            m_widthAtBreak = m_lineWidth;
        }
    }
}

qsizetype LineLayout::LineEnd(QStringView text, qsizetype line) const
{
    qsizetype end = line + 1 < LineCount() ? m_starts[line + 1] : text.size();
    while (end > m_starts[line] && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
        --end;
    return end;
}

qsizetype LineLayout::LineOf(qsizetype offset) const
{
    const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return std::max<qsizetype>(0, (next - m_starts.begin()) - 1);
}
