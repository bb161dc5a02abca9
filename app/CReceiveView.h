#pragma once

#include "app/GlyphCells.h"
#include "app/LineLayout.h"
#include "app/ViewLimit.h"
#include "app/ViewText.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QRawFont>
#include <QTimer>

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <vector>

// The terminal's receive view: white text on black, read-only, its text one
// character per received byte (three in hex display: "%02X-"), CR LF kept as
// two characters. Built for endless streams: it keeps the received bytes
// themselves, a byte each, and at most a set amount of them, dropping whole
// lines from the front; appending costs in proportion to the new bytes, and
// painting draws only the lines that changed, straight from what is held, so
// an hour of input costs no more per refresh than the first second did. Text
// and hex display are two readings of the same bytes, kept laid out for both,
// so switching between them costs nothing however much is kept. Beside the
// text a gutter can show when each line's first byte was read. The user can
// select with the mouse and copy.
class CReceiveView : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText)

public:
    using Arrival = ViewText::Arrival;
    // What stands for a received 0x00, which no text can show.
    static constexpr char16_t kNulPlaceholder = ViewText::kNulPicture;
    static constexpr qint64 kDefaultLimit = qint64(kDefaultViewLimitMb) << 20;

    explicit CReceiveView(QWidget* parent);

    QString toPlainText() const;
    // Replaces what the view keeps with the text (no arrival times), shown
    // in the display the view is in.
    void setPlainText(const QString& text);
    void clear();
    // Empties what is shown while the positions go on from where they
    // stand, so that the bytes that follow still stand where the received
    // buffer has them; the count goes on too.
    void ClearShown();
    // Empties the view as the received buffer was emptied at `position`:
    // the bytes that follow stand there, and the count starts again.
    void EmptyAt(qint64 position);
    // The length of the text: one character per byte kept, three in hex display.
    qsizetype TextLength() const;

    // Appends received bytes with the arrivals among them (at their offsets
    // in `bytes`), drops the oldest whole lines beyond the limit, and follows
    // the end unless the user is holding a selection.
    void AppendBytes(QByteArrayView bytes, std::span<const Arrival> arrivals = {});
    // The positions of the bytes kept: those the received buffer has them
    // at (from 0 for text that was set, or in a view of its own).
    qint64 BytesBegin() const { return m_text.Begin(); }
    qint64 BytesEnd() const { return m_text.End(); }
    // Where the view was last emptied (EmptyAt) or its text set, and how
    // many bytes were appended since, also those dropped meanwhile.
    qint64 EmptiedAt() const { return m_text.EmptiedAt(); }
    qint64 BytesCounted() const { return m_text.End() - m_text.EmptiedAt(); }
    // How many received bytes the view keeps at most.
    void SetLimit(qint64 bytes);
    qint64 Limit() const { return m_limit; }
    // Hex display shows each byte as "%02X-", text display as its character.
    void SetHexDisplay(bool hex);
    bool HexDisplay() const { return m_hex; }
    // The gutter with each line's arrival time.
    void SetStampsShown(bool shown);
    bool StampsShown() const { return m_stampsShown; }

    // The lines shown, counted from the first one kept: a row of groups in hex display.
    qint64 LineCount() const;
    QString LineText(qint64 line) const;
    // When the line's first byte was read, as the gutter shows it
    // ("hh:mm:ss.zzz", local time); empty for a line without bytes or time.
    QString LineStamp(qint64 line) const;

    QString SelectedText() const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How a character is drawn: its picture for control characters, its
    // advance in whole pixels, and its glyph in the view's font.
    using Glyph = GlyphCells::Character;
    // A character no byte stands for, drawn as text on the frame.
    struct Other {
        QPoint at;
        QChar shown;
        bool selected;
    };

    const Glyph& GlyphOf(char16_t c) const;
    int Advance(char16_t c) const { return GlyphOf(c).advance; }
    void MeasureFont();
    // The text's offsets: positions of text display, or three per byte in
    // hex display, counted as positions are, from the view's last emptying.
    qint64 DisplayBegin() const { return m_hex ? 3 * m_text.Begin() : m_text.Begin(); }
    qint64 DisplayEnd() const { return m_hex ? 3 * m_text.End() : m_text.End(); }
    char16_t DisplayCharAt(qint64 offset) const;
    QString DisplayText(qint64 from, qint64 to) const;
    qint64 LineStart(qint64 line) const;
    qint64 LineEnd(qint64 line) const;
    qint64 LineOfOffset(qint64 offset) const;
    // Hex rows stand at multiples of m_groupsPerLine bytes from the first
    // byte appended since the view was emptied, so that dropping bytes never
    // moves them.
    qint64 FirstHexRow() const { return (m_text.Begin() - m_text.EmptiedAt()) / m_groupsPerLine; }
    qint64 HexRowStart(qint64 row) const { return m_text.EmptiedAt() + row * m_groupsPerLine; }
    // Calls place(offset, x, character) for each character of a line.
    template <typename Place>
    void ForEachPlace(qint64 line, Place&& place) const;
    int TextLeft() const;
    int TextWidth() const;

    // Drops whole lines from the front while more than the limit is kept;
    // the number of lines dropped.
    qint64 DropOverLimit();
    void Relayout();
    // Shows the lines from `top` on, moving what is already drawn instead of
    // drawing it again.
    void ScrollTo(qint64 top);
    void FollowEnd();
    qint64 LastTop() const;
    void UpdateLines(qint64 from, qint64 to);
    // The scroll bar follows the view a little later: under a stream it would
    // otherwise be drawn again on every refresh.
    static constexpr std::chrono::milliseconds kScrollBarPeriod{100};
    void ScrollBarChanged();
    void SyncScrollBar();
    int VisibleLines() const;
    qint64 OffsetAt(QPoint point) const;
    void SelectAll();
    void Copy();
    QString Stamp(qint64 msecs) const;
    void RenderCells();

    ViewText m_text;
    LineLayout m_layout;
    qint64 m_limit = kDefaultLimit;
    bool m_hex = false;
    bool m_stampsShown = false;
    int m_groupWidth = 1;  // the widest "%02X-" group
    int m_groupsPerLine = 1;
    int m_stampWidth = 0;  // the gutter's, with its margin
    qint64 m_top = 0;  // the first line shown
    QTimer* m_scrollBarSync;
    QElapsedTimer m_scrollBarSet;
    bool m_syncingBar = false;

    QRawFont m_rawFont;
    std::array<Glyph, 256> m_glyphs{};
    // The frame is put together from cells, then drawn at once.
    GlyphCells m_plainCells;
    GlyphCells m_selectedCells;
    GlyphCells m_stampCells;
    bool m_cellsRendered = false;
    QImage m_frame;
    std::vector<Other> m_others;
    mutable Glyph m_otherGlyph;
    int m_lineHeight = 1;
    int m_ascent = 0;
    // The selection runs from the anchor to the caret, both text offsets.
    qint64 m_anchor = 0;
    qint64 m_caret = 0;

    // The second whose "hh:mm:ss." was made last: lines of one second share it.
    mutable qint64 m_stampSecond = -1;
    mutable QString m_stampPrefix;
};
