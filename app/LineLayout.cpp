/*
 * Splits a growing text into display lines and translates between line numbers and text positions.
 * Update feeds new characters through Step, which carries its state between calls, and collects
 * line starts in the tail; a full tail shrinks to its first start in m_groups. Queries read the
 * tail directly or have GroupAt replay one group through the same Step, so both passes must break
 * lines identically. After text is dropped, line numbers shift while positions stay valid.
 */
#include "app/LineLayout.h"

#include <algorithm>

// The text is held by reference and must outlive the layout.
LineLayout::LineLayout(const ViewText& text, int width, CharWidth charWidth) : m_text(text)
{
    Reset(width, std::move(charWidth));
}

void LineLayout::Reset(int width, CharWidth charWidth)
{
    m_width = width;
    m_charWidth = std::move(charWidth);
    for (int code = 0; code < 256; ++code)
        m_widths[code] = m_charWidth(ViewText::CharOfByte(uchar(code)));
    m_groups.clear();
    m_tail.assign(1, m_text.Begin());
    m_state = {m_text.Begin()};
    m_laidOut = m_text.Begin();
    // Cached groups are keyed by start position alone, so after a width change an old entry could
    // match and return outdated lines. No line starts at -1, which marks a slot as empty.
    for (auto& recent : m_recent)
        recent.first = -1;
    Update();
}

template <typename StartLine, typename MoveStart>
void LineLayout::Step(State& state, qint64 position, char16_t c, StartLine&& startLine, MoveStart&& moveStart) const
{
    const auto begin = [&](qint64 start) {
        state.lineStart = start;
        state.lineWidth = 0;
        state.breakAfter = -1;
        state.widthAtBreak = 0;
        startLine(start);
    };
    // The CR may have ended the previous Update and the LF may open this one; afterCr in the kept
    // state still joins them.
    if (c == u'\n' && state.afterCr) {
        state.lineStart = position + 1;  // the LF of a CR LF belongs to the break the CR made
        state.afterCr = false;
        moveStart(position + 1);
        return;
    }
    state.afterCr = c == u'\r';
    if (c == u'\n' || c == u'\r') {
        begin(position + 1);
        return;
    }
    const int width = Width(c);
    // With width 8 and one pixel per character, "aaa bbbbb" overflows at position 8. The break
    // after the blank is at 4, so a line starts there with 8 - 4 = 4 pixels carried over. It is a
    // loop because the carried part plus a wide character may still not fit, which then breaks
    // before that character. A character wider than the view stays alone on its line, since
    // position equals lineStart.
    while (state.lineWidth + width > m_width && position > state.lineStart) {
        if (state.breakAfter > state.lineStart && state.breakAfter <= position) {
            const int carried = state.lineWidth - state.widthAtBreak;
            begin(state.breakAfter);
            state.lineWidth = carried;
        } else {
            begin(position);
        }
    }
    state.lineWidth += width;
    if (c == u' ' || c == u'-') {
        state.breakAfter = position + 1;
        state.widthAtBreak = state.lineWidth;
    }
}

void LineLayout::Update()
{
    const auto startLine = [this](qint64 start) {
        // The tail is folded only when a 33rd line starts, so it holds 1 to 32 lines and is never
        // empty. An LF that moves the newest start therefore touches the tail, not m_groups.
        if (qint64(m_tail.size()) == kGroup) {
            m_groups.push_back(m_tail.front());
            m_tail.clear();
        }
        m_tail.push_back(start);
    };
    const auto moveStart = [this](qint64 start) { m_tail.back() = start; };
    m_text.ForEachChar(m_laidOut, m_text.End(), [&](qint64 position, char16_t c) {
        Step(m_state, position, c, startLine, moveStart);
        return true;
    });
    m_laidOut = m_text.End();
}

void LineLayout::DropBefore(qint64 position)
{
    while (!m_groups.empty() && m_groups.front() < position)
        m_groups.pop_front();
}

qint64 LineLayout::DropPoint(qint64 from, qint64 preferBefore) const
{
    // A group starting at the very beginning would drop nothing and has no character before it to
    // look at, hence Begin() + 1.
    const auto first = std::lower_bound(m_groups.begin(), m_groups.end(), std::max(from, m_text.Begin() + 1));
    for (auto group = first; group != m_groups.end() && *group < preferBefore; ++group) {
        const char16_t before = m_text.CharAt(*group - 1);
        if (before == '\r' || before == '\n')
            return *group;
    }
    // No group in range follows a line break, so the first one is used even if it starts in the
    // middle of a wrapped line.
    return first == m_groups.end() ? -1 : *first;
}

// The reference points into m_recent, whose four slots are reused in turn, so it should be read
// before further lookups. Keys are positions rather than indexes because DropBefore renumbers the
// groups.
const LineLayout::Group& LineLayout::GroupAt(qint64 index) const
{
    const qint64 start = m_groups[std::size_t(index)];
    for (const auto& [first, group] : m_recent) {
        if (first == start)
            return group;
    }
    auto& [first, group] = m_recent[m_nextRecent];
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    first = start;
    // The group's lines end where the next group's, or the tail, begin; a
    // start past the group's last line is not its own.
    const qint64 end = index + 1 < qint64(m_groups.size()) ? m_groups[std::size_t(index + 1)] : m_tail.front();
    group[0] = start;
    int requested = 1;
    const auto startLine = [&](qint64 lineStart) {
        // The replay runs up to the next group's start and so also meets the break that begins a
        // 33rd line. It is counted but not stored, and a following LF must not shift the 32nd
        // start either.
        if (requested < kGroup)
            group[requested] = lineStart;
        ++requested;
    };
    const auto moveStart = [&](qint64 lineStart) {
        if (requested <= kGroup)
            group[requested - 1] = lineStart;
    };
    // A fresh state is enough: a group's start already lies past the LF of a CR LF.
    State state{start};
    m_text.ForEachChar(start, end, [&](qint64 position, char16_t c) {
        Step(state, position, c, startLine, moveStart);
        return true;
    });
    return group;
}

qint64 LineLayout::LineStart(qint64 line) const
{
    const qint64 index = line / kGroup;
    if (index < qint64(m_groups.size()))
        return GroupAt(index)[line % kGroup];
    return m_tail[std::size_t(line - qint64(m_groups.size()) * kGroup)];
}

qint64 LineLayout::LineEnd(qint64 line) const
{
    const qint64 start = LineStart(line);
    qint64 end = line + 1 < LineCount() ? LineStart(line + 1) : m_text.End();
    // Blanks at a wrapped end are kept, and an empty line yields its own start.
    while (end > start && (m_text.CharAt(end - 1) == u'\n' || m_text.CharAt(end - 1) == u'\r'))
        --end;
    return end;
}

qint64 LineLayout::LineOf(qint64 position) const
{
    if (position >= m_tail.front()) {
        // The line is the one before the first start beyond the position: with starts 100, 110 and
        // 120, position 115 gives entry 1.
        const auto next = std::upper_bound(m_tail.begin(), m_tail.end(), position);
        return qint64(m_groups.size()) * kGroup + (next - m_tail.begin()) - 1;
    }
    const auto nextGroup = std::upper_bound(m_groups.begin(), m_groups.end(), position);
    const qint64 index = std::max<qint64>(0, (nextGroup - m_groups.begin()) - 1);
    const Group& group = GroupAt(index);
    const auto next = std::upper_bound(group.begin(), group.end(), position);
    return index * kGroup + std::max<qint64>(0, (next - group.begin()) - 1);
}
