#pragma once

#include "app/ViewText.h"

#include <array>
#include <deque>
#include <functional>
#include <vector>

// Breaks the text a view keeps into the lines it shows at a given width: a
// new line after each line break (CR LF, a lone LF or a lone CR) and where a
// line would get wider than the view, after its last blank or hyphen if it has
// one, else before the character that does not fit. Appending costs in
// proportion to the appended text only.
//
// Only the start of every kGroup-th line is kept: a line start is a place
// the layout can start again from and reach the same lines, so the starts
// within a group are found again, when asked for, by laying out that group.
// A stream of bare line feeds costs a quarter of a byte per line.
class LineLayout {
public:
    static constexpr int kGroup = 32;
    // Widths are whole pixels, so that laying out from any line start adds
    // them up exactly as the first time.
    using CharWidth = std::function<int(char16_t)>;

    LineLayout(const ViewText& text, int width, CharWidth charWidth);

    // Starts over for a new width or new character widths: the kept text is
    // laid out again from its first line.
    void Reset(int width, CharWidth charWidth);
    // Lays out what was appended to the text since the last call.
    void Update();
    // Forgets the lines before `position`, the start of a group (see DropPoint).
    void DropBefore(qint64 position);
    // Where the text can be dropped up to, whole lines before it: the start
    // of the first group at or after `from`; one that starts a line of the
    // text (after a line break) when there is one before `preferBefore`. -1
    // when no group starts there yet.
    qint64 DropPoint(qint64 from, qint64 preferBefore) const;

    qint64 LineCount() const { return qint64(m_groups.size()) * kGroup + qint64(m_tail.size()); }
    // Lines count from the first one kept; line starts and ends are text positions.
    qint64 LineStart(qint64 line) const;
    // The end of the line's characters, its line break excluded.
    qint64 LineEnd(qint64 line) const;
    // The line that holds the character at `position` (the last line for the end of the text).
    qint64 LineOf(qint64 position) const;

private:
    struct State {
        qint64 lineStart = 0;
        int lineWidth = 0;
        qint64 breakAfter = -1;  // after the last blank or hyphen of the line; -1 for none
        int widthAtBreak = 0;
        bool afterCr = false;
    };
    using Group = std::array<qint64, kGroup>;

    int Width(char16_t c) const { return c < 256 ? m_widths[c] : c == ViewText::kNulPicture ? m_widths[0] : m_charWidth(c); }
    // Lays out character `c` at `position`: startLine(start) begins a new
    // line, moveStart(start) moves the start of the current one.
    template <typename StartLine, typename MoveStart>
    void Step(State& state, qint64 position, char16_t c, StartLine&& startLine, MoveStart&& moveStart) const;
    const Group& GroupAt(qint64 index) const;

    const ViewText& m_text;
    int m_width;
    CharWidth m_charWidth;
    std::array<int, 256> m_widths{};
    // The first line of each whole group, then the lines after them: the
    // tail always holds the last line. Deques: an endless stream's lines
    // are added and dropped without ever copying the list.
    std::deque<qint64> m_groups;
    std::vector<qint64> m_tail;
    State m_state;
    qint64 m_laidOut = 0;
    // The groups laid out again last, by their first line.
    mutable std::array<std::pair<qint64, Group>, 4> m_recent;
    mutable std::size_t m_nextRecent = 0;
};
