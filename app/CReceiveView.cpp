/*
 * Shows a growing run of bytes as wrapped text or rows of hex groups, with selection and copying.
 * AppendBytes stores the bytes, updates the layout, drops old lines over the limit and asks for a
 * repaint of the lines touched; paintEvent then reads them back and composes them from ready-made
 * cells. The top line, anchor and caret count in the display in use, so switching displays sets
 * all three anew. While anchor and caret are equal nothing is selected, and the view follows the
 * end as bytes come. Glyphs must be measured before lines are laid out, and lines laid out before
 * the scroll bar is set.
 */
#include "app/CReceiveView.h"

#include "app/WhiteOnBlack.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <limits>

namespace {

constexpr int kMargin = 2;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Control characters are drawn as their pictures, so every byte stays visible.
QChar Shown(char16_t code)
{
    // The pictures from U+2400 on stand in the order of the codes, so 0x1B becomes U+241B.
    if (code < 0x20 && code != u'\r' && code != u'\n')
        return QChar(char16_t(0x2400 + code));
    // Delete lies outside that run and has its picture at U+2421.
    if (code == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(code);
}

// Place 0 is the high digit, 1 the low one, 2 the dash: 0x4F gives '4', 'F', '-'.
char16_t HexChar(uchar byte, qint64 place)
{
    return place == 0 ? kHexDigits[byte >> 4] : place == 1 ? kHexDigits[byte & 0xF] : u'-';
}

}  // namespace

// The layout starts with a width and advances of 1 as placeholders; MeasureFont and Relayout at
// the end put the real ones in.
CReceiveView::CReceiveView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_layout(m_text, 1, [](char16_t) { return 1; }),
      m_scrollBarSync(new QTimer(this))
{
    m_scrollBarSync->setSingleShot(true);
    m_scrollBarSync->setInterval(kScrollBarPeriod);
    connect(m_scrollBarSync, &QTimer::timeout, this, &CReceiveView::SyncScrollBar);
    PaintWhiteOnBlack(this);
    // Opaque all through, so that drawing the view never draws what lies
    // behind it; the viewport paints every pixel of what it is asked for.
    setAutoFillBackground(true);
    verticalScrollBar()->setAutoFillBackground(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A bar that came and went would change the viewport's width, and with it where every line
    // wraps.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Relayout divides by the group width and asks for advances, so the font is measured first.
    MeasureFont();
    Relayout();
}

// Each of the 256 characters a byte can show as gets its glyph and advance
// once, so that laying out and painting never shape text.
void CReceiveView::MeasureFont()
{
    QFont font = this->font();
    // A line's x positions are sums of single advances, which kerning between pairs would upset.
    font.setKerning(false);
    // RenderCells, GlyphOf and paintEvent take the font from the viewport, so it must be the one
    // measured here.
    viewport()->setFont(font);
    m_rawFont = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = m_glyphs[code];
        glyph.shown = Shown(char16_t(code));
        // Index 0 stays where the raw font has no glyph for the character; its advance is then the
        // one the font metrics give.
        glyph.index = 0;
        double advance = metrics.horizontalAdvance(glyph.shown);
        if (m_rawFont.isValid() && m_rawFont.supportsCharacter(glyph.shown)) {
            const QList<quint32> indexes = m_rawFont.glyphIndexesForString(QString(glyph.shown));
            if (!indexes.isEmpty() && indexes[0] != 0) {
                glyph.index = indexes[0];
                advance = m_rawFont.advancesForGlyphIndexes(indexes).value(0).x();
            }
        }
        // Whole pixels: every glyph then stands on the pixel grid, drawn from
        // one cached image instead of one per fractional position.
        glyph.advance = std::max(1, int(std::lround(advance)));
    }
    // Rounded up so that rows do not overlap, and at least 1 because positions are divided by it.
    m_lineHeight = qMax(1, qCeil(metrics.height()));
    m_ascent = qCeil(metrics.ascent());
    int digit = 1;
    m_groupWidth = 1;
    // In a proportional font the digits differ in width; the widest sets the column, so groups
    // line up. With every advance 8 a group takes 24 pixels.
    for (char c : QByteArrayView(kHexDigits)) {
        digit = std::max(digit, Advance(char16_t(c)));
        m_groupWidth = std::max(m_groupWidth, 2 * Advance(char16_t(c)) + Advance(u'-'));
    }
    // "hh:mm:ss.zzz" has nine digits, two colons and a point: with every advance 8 that is 72 + 16
    // + 8, and 100 with a margin on both sides.
    m_stampWidth = 9 * digit + 2 * Advance(u':') + Advance(u'.') + 2 * kMargin;
    // The cells still hold the old font's images; the next paintEvent renders them again.
    m_cellsRendered = false;
}

// Each set holds the same characters in other colours, so painting picks a set instead of
// colouring glyphs.
void CReceiveView::RenderCells()
{
    const QPalette& colours = palette();
    const QFont& font = viewport()->font();
    const qreal ratio = viewport()->devicePixelRatio();
    m_plainCells.Render(m_glyphs, m_rawFont, font, m_lineHeight, m_ascent, colours.color(QPalette::Text),
                        colours.color(QPalette::Base), ratio);
    m_selectedCells.Render(m_glyphs, m_rawFont, font, m_lineHeight, m_ascent, colours.color(QPalette::HighlightedText),
                           colours.color(QPalette::Highlight), ratio);
    m_stampCells.Render(m_glyphs, m_rawFont, font, m_lineHeight, m_ascent, Qt::gray, colours.color(QPalette::Base),
                        ratio);
    m_cellsRendered = true;
}

// Characters from 256 on, except the NUL placeholder, are measured at each call into one shared
// m_otherGlyph. A reference to it holds only until the next such call, so take what is needed from
// it at once.
const CReceiveView::Glyph& CReceiveView::GlyphOf(char16_t c) const
{
    if (c < 256)
        return m_glyphs[c];
    if (c == kNulPlaceholder)
        return m_glyphs[0];
    m_otherGlyph.shown = QChar(c);
    m_otherGlyph.index = 0;
    m_otherGlyph.advance =
        std::max(1, int(std::lround(QFontMetricsF(viewport()->font()).horizontalAdvance(QChar(c)))));
    return m_otherGlyph;
}

// In hex display the quotient by 3 is the byte and the remainder the place in its group: offset 7
// is the low digit of byte 2.
char16_t CReceiveView::DisplayCharAt(qint64 offset) const
{
    return m_hex ? HexChar(m_text.ByteAt(offset / 3), offset % 3) : m_text.CharAt(offset);
}

QString CReceiveView::DisplayText(qint64 from, qint64 to) const
{
    if (!m_hex)
        return m_text.Text(from, to);
    // The string may start uninitialized because the loop writes every place from 0 to to - from -
    // 1.
    QString text(qsizetype(to - from), Qt::Uninitialized);
    for (qint64 offset = from; offset < to; ++offset)
        text[qsizetype(offset - from)] = QChar(DisplayCharAt(offset));
    return text;
}

QString CReceiveView::toPlainText() const
{
    return DisplayText(DisplayBegin(), DisplayEnd());
}

qsizetype CReceiveView::TextLength() const
{
    return qsizetype(DisplayEnd() - DisplayBegin());
}

void CReceiveView::setPlainText(const QString& text)
{
    m_text.SetText(text);
    // The old offsets may lie outside the new text, so they are reset before Relayout, which,
    // finding them equal, shows the last lines.
    m_anchor = m_caret = DisplayBegin();
    m_top = 0;
    Relayout();
}

void CReceiveView::clear()
{
    setPlainText(QString());
}

void CReceiveView::ClearShown()
{
    // Dropping everything up to the end leaves Begin equal to End, so the next byte keeps its
    // position.
    m_text.DropBefore(m_text.End());
    m_anchor = m_caret = DisplayEnd();
    m_top = 0;
    Relayout();
}

void CReceiveView::EmptyAt(qint64 position)
{
    // This also moves the origin that hex rows are counted from, so the next byte begins a row at
    // its first column.
    m_text.EmptyAt(position);
    m_anchor = m_caret = DisplayBegin();
    m_top = 0;
    Relayout();
}

void CReceiveView::SetLimit(qint64 bytes)
{
    // Nothing is dropped here; a lower limit takes effect at the next AppendBytes that brings
    // bytes.
    m_limit = std::max<qint64>(1, bytes);
}

void CReceiveView::SetHexDisplay(bool hex)
{
    if (hex == m_hex)
        return;
    // DisplayEnd and LastTop read m_hex, so it changes first. The selection is given up, since an
    // offset means another place in the other display.
    m_hex = hex;
    m_anchor = m_caret = DisplayEnd();
    m_top = LastTop();
    SyncScrollBar();
    viewport()->update();
}

void CReceiveView::SetStampsShown(bool shown)
{
    if (shown == m_stampsShown)
        return;
    // The gutter takes its width from the text, so both the wrapping and the groups in a row
    // change.
    m_stampsShown = shown;
    Relayout();
}

void CReceiveView::AppendBytes(QByteArrayView bytes, std::span<const Arrival> arrivals)
{
    if (bytes.isEmpty())
        return;
    const qint64 grown = LineCount() - 1;  // the last line grows, then new ones follow
    m_text.Append(bytes, arrivals);
    // DropOverLimit asks the layout for a drop point and for line counts, so the new bytes must be
    // laid out before it.
    m_layout.Update();
    const qint64 dropped = DropOverLimit();
    // Tested after the drop: a selection whose bytes have all gone has collapsed by then, and the
    // view follows again.
    if (m_anchor == m_caret)
        FollowEnd();
    UpdateLines(std::max<qint64>(0, grown - dropped), LineCount());
    ScrollBarChanged();
}

// Down to a sixteenth below the limit, so that lines are dropped now and
// then, not on every refresh; preferably where a line of the text begins.
qint64 CReceiveView::DropOverLimit()
{
    if (m_text.Size() <= m_limit)
        return 0;
    // With a limit of 1600 and 1601 bytes from position 0, slack is 100 and from is 101, so a
    // point between 101 and 201 is asked for; one in there leaves 1500 to 1400 bytes.
    const qint64 slack = m_limit / 16;
    const qint64 from = m_text.End() - (m_limit - slack);
    const qint64 point = m_layout.DropPoint(from, from + slack);
    // Without a point past the first byte kept there is nothing to drop, and the view stays over
    // the limit until a later append.
    if (point <= m_text.Begin())
        return 0;
    const qint64 lines = LineCount();
    m_text.DropBefore(point);
    m_layout.DropBefore(point);
    // Counted in lines of the display in use, as m_top is; the layout's own count would be wrong
    // for hex rows.
    const qint64 dropped = lines - LineCount();
    // Lines on screen were dropped, so all is drawn again. Otherwise the same text stays in place
    // and only its line numbers shift with m_top.
    if (m_top < dropped)
        viewport()->update();
    m_top = std::max<qint64>(0, m_top - dropped);
    // Offsets do not shift when bytes are dropped, so a selection only loses the part that is
    // gone.
    m_anchor = std::max(m_anchor, DisplayBegin());
    m_caret = std::max(m_caret, DisplayBegin());
    return dropped;
}

qint64 CReceiveView::LineCount() const
{
    if (!m_hex)
        return m_layout.LineCount();
    // The row of the last byte less that of the first, plus one. Emptied at 0, with 16 groups a
    // row and bytes 40 to 99 kept, that is 6 - 2 + 1 = 5; an empty view still has one line.
    return m_text.Size() > 0 ? (m_text.End() - 1 - m_text.EmptiedAt()) / m_groupsPerLine - FirstHexRow() + 1 : 1;
}

qint64 CReceiveView::LineStart(qint64 line) const
{
    if (!m_hex)
        return m_layout.LineStart(line);
    // The first row may have lost its leading bytes: row 2 begins at byte 32, but with bytes kept
    // from 40 on the line starts at offset 120.
    return 3 * std::max(m_text.Begin(), HexRowStart(FirstHexRow() + line));
}

qint64 CReceiveView::LineEnd(qint64 line) const
{
    if (!m_hex)
        return m_layout.LineEnd(line);
    // The last row ends with the bytes held, even when it is not full.
    return 3 * std::min(m_text.End(), HexRowStart(FirstHexRow() + line + 1));
}

qint64 CReceiveView::LineOfOffset(qint64 offset) const
{
    if (!m_hex)
        return m_layout.LineOf(offset);
    return std::clamp<qint64>((offset / 3 - m_text.EmptiedAt()) / m_groupsPerLine - FirstHexRow(), 0, LineCount() - 1);
}

QString CReceiveView::LineText(qint64 line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    return DisplayText(LineStart(line), LineEnd(line));
}

QString CReceiveView::LineStamp(qint64 line) const
{
    if (line < 0 || line >= LineCount())
        return {};
    const qint64 firstByte = m_hex ? LineStart(line) / 3 : LineStart(line);
    // A line at the very end may have no byte yet, and so no time.
    if (firstByte >= m_text.End())
        return {};
    const std::optional<qint64> arrival = m_text.ArrivalAt(firstByte);
    return arrival ? Stamp(*arrival) : QString();
}

QString CReceiveView::Stamp(qint64 msecs) const
{
    // Rounded down for times before the epoch too, so that the milliseconds left are 0 to 999:
    // -1500 gives second -2 and 500.
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stampPrefix = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(u"hh:mm:ss.");
    }
    return m_stampPrefix + QString::number(msecs - second * 1000).rightJustified(3, u'0');
}

// Painting and OffsetAt both take their x positions from here, so a click finds the character
// drawn under it. What place returns is ignored: a caller cannot stop the walk early.
template <typename Place>
void CReceiveView::ForEachPlace(qint64 line, Place&& place) const
{
    if (!m_hex) {
        int x = TextLeft();
        m_text.ForEachChar(LineStart(line), LineEnd(line), [&](qint64 position, char16_t c) {
            place(position, x, c);
            x += Advance(c);
            return true;
        });
        return;
    }
    // Each group in its column, also in a first row that begins after bytes
    // that were dropped.
    const qint64 rowStart = HexRowStart(FirstHexRow() + line);
    for (qint64 byte = LineStart(line) / 3, end = LineEnd(line) / 3; byte < end; ++byte) {
        int x = TextLeft() + int(byte - rowStart) * m_groupWidth;
        const uchar value = m_text.ByteAt(byte);
        for (int digit = 0; digit < 3; ++digit) {
            const char16_t c = HexChar(value, digit);
            place(3 * byte + digit, x, c);
            x += Advance(c);
        }
    }
}

int CReceiveView::TextLeft() const
{
    return kMargin + (m_stampsShown ? m_stampWidth : 0);
}

int CReceiveView::TextWidth() const
{
    return viewport()->width() - TextLeft() - kMargin;
}

void CReceiveView::Relayout()
{
    // At least one group, also when the viewport is narrower than a group; a width of 500 with
    // groups of 24 gives 20.
    m_groupsPerLine = std::max(1, TextWidth() / m_groupWidth);
    // The text layout is redone in hex display too, so that SetHexDisplay can switch back without
    // one.
    m_layout.Reset(TextWidth(), [this](char16_t c) { return Advance(c); });
    // A held selection keeps the top line's number, as far as the new line count allows.
    m_top = m_anchor == m_caret ? LastTop() : std::min(m_top, LastTop());
    SyncScrollBar();
    viewport()->update();
}

qint64 CReceiveView::LastTop() const
{
    // 100 lines with 30 visible give 70; fewer lines than fit give 0.
    return std::max<qint64>(0, LineCount() - VisibleLines());
}

void CReceiveView::FollowEnd()
{
    m_anchor = m_caret = DisplayEnd();
    ScrollTo(LastTop());
}

void CReceiveView::ScrollTo(qint64 top)
{
    top = std::clamp<qint64>(top, 0, LastTop());
    if (top == m_top)
        return;
    const qint64 lines = m_top - top;
    m_top = top;
    if (std::abs(lines) < VisibleLines())
        viewport()->scroll(0, int(lines) * m_lineHeight, QRect(0, kMargin, viewport()->width(), viewport()->height() - kMargin));
    else
        viewport()->update();
    ScrollBarChanged();
}

void CReceiveView::UpdateLines(qint64 from, qint64 to)
{
    const qint64 first = std::max(from, m_top);
    // One line more than fits whole, for the one cut off at the bottom edge.
    const qint64 last = std::min<qint64>(to, m_top + VisibleLines() + 1);
    if (first >= last)
        return;
    viewport()->update(0, kMargin + int(first - m_top) * m_lineHeight, viewport()->width(),
                       int(last - first) * m_lineHeight);
}

void CReceiveView::scrollContentsBy(int, int)
{
    // The bar's own value is read instead of the distances. While SyncScrollBar sets the bar, its
    // signals must not scroll the view back.
    if (!m_syncingBar)
        ScrollTo(verticalScrollBar()->value());
}

int CReceiveView::VisibleLines() const
{
    return qMax(1, (viewport()->height() - kMargin) / m_lineHeight);
}

// Under a stream the bar is set at most every kScrollBarPeriod, within a
// refresh of the view, so that it is drawn in the same frame; the timer sets
// it once the stream stops.
void CReceiveView::ScrollBarChanged()
{
    if (m_scrollBarSet.isValid() && m_scrollBarSet.elapsed() < kScrollBarPeriod.count()) {
        // A running timer is not started again, or steady changes would keep putting it off.
        if (!m_scrollBarSync->isActive())
            m_scrollBarSync->start();
        return;
    }
    SyncScrollBar();
}

void CReceiveView::SyncScrollBar()
{
    // The bar is being set now, so a pending timeout has nothing left to do.
    m_scrollBarSync->stop();
    m_scrollBarSet.start();
    // Setting the range may move the bar; the view stays where it is.
    m_syncingBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(VisibleLines());
    bar->setSingleStep(1);
    bar->setRange(0, int(std::min<qint64>(LastTop(), std::numeric_limits<int>::max())));
    // After the range, since a bar clamps its value to the range it has at that moment.
    bar->setValue(int(m_top));
    m_syncingBar = false;
}

// The lines in the area are put together from cells on the frame, which is
// then drawn in one piece.
void CReceiveView::paintEvent(QPaintEvent* event)
{
    const qreal ratio = viewport()->devicePixelRatio();
    // The frame is measured in device pixels: a viewport of 400 by 300 at a ratio of 1.5 needs 600
    // by 450.
    if (m_frame.size() != viewport()->size() * ratio) {
        m_frame = QImage(viewport()->size() * ratio, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
    }
    if (!m_cellsRendered || m_frame.devicePixelRatio() != ratio)
        RenderCells();
    const QPalette& colours = palette();
    const QRect area = event->rect() & viewport()->rect();
    // ScrollTo moves pixels on the viewport, not in m_frame, so what the frame holds from earlier
    // paints may be out of date. Only the area is filled, composed and copied.
    FillPixels(m_frame, area, colours.color(QPalette::Base).rgb());
    const qint64 first = m_top + std::max(0, area.top() - kMargin) / m_lineHeight;
    const qint64 last = std::min<qint64>(LineCount(), m_top + (area.bottom() - kMargin) / m_lineHeight + 1);
    const qint64 selectionStart = std::min(m_anchor, m_caret);
    const qint64 selectionEnd = std::max(m_anchor, m_caret);
    m_others.clear();
    for (qint64 line = first; line < last; ++line) {
        const int top = kMargin + int(line - m_top) * m_lineHeight;
        if (m_stampsShown) {
            int x = kMargin;
            for (QChar c : LineStamp(line)) {
                m_stampCells.Put(m_frame, x, top, uchar(c.unicode()));
                x += Advance(c.unicode());
            }
        }
        // A bare caret inside a line passes this test too, but no character falls within it, so
        // the strip below has width 0.
        const bool selection = selectionStart < LineEnd(line) && selectionEnd > LineStart(line);
        if (selection) {
            int left = -1;
            int right = -1;
            ForEachPlace(line, [&](qint64 offset, int x, char16_t c) {
                if (offset >= selectionStart && offset < selectionEnd) {
                    left = left < 0 ? x : left;
                    right = x + Advance(c);
                }
            });
            // Filled as one strip before the characters, so that the space narrower hex groups
            // leave in their columns is highlighted too.
            FillPixels(m_frame, QRect(left, top, right - left, m_lineHeight), colours.color(QPalette::Highlight).rgb());
        }
        ForEachPlace(line, [&](qint64 offset, int x, char16_t c) {
            const bool selected = selection && offset >= selectionStart && offset < selectionEnd;
            // The cells cover only the 256 byte characters, with the NUL placeholder drawn from
            // cell 0; others wait for a painter after all the lines.
            if (c >= 256 && c != kNulPlaceholder)
                m_others.push_back({QPoint(x, top), QChar(c), selected});
            else
                (selected ? m_selectedCells : m_plainCells).Put(m_frame, x, top, c < 256 ? uchar(c) : 0);
        });
    }
    if (!m_others.empty()) {
        QPainter painter(&m_frame);
        painter.setFont(viewport()->font());
        for (const Other& other : m_others) {
            const QRect cell(other.at, QSize(Advance(other.shown.unicode()), m_lineHeight));
            painter.fillRect(cell, colours.color(other.selected ? QPalette::Highlight : QPalette::Base));
            painter.setPen(colours.color(other.selected ? QPalette::HighlightedText : QPalette::Text));
            // drawText takes the baseline, which lies the ascent below the top of the line.
            painter.drawText(other.at + QPoint(0, m_ascent), QString(other.shown));
        }
    }
    QPainter painter(viewport());
    // The source rectangle is in the frame's device pixels: at a ratio of 2, the point (10, 20) is
    // read from (20, 40).
    painter.drawImage(area.topLeft(), m_frame, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

void CReceiveView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width changes the wrapping, the height how many lines fit and so the last top line.
    Relayout();
}

void CReceiveView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        Relayout();
    } else if (event->type() == QEvent::PaletteChange) {
        // Colours are part of the cells' images but not of the layout, so rendering them anew is
        // enough.
        m_cellsRendered = false;
        viewport()->update();
    }
}

qint64 CReceiveView::OffsetAt(QPoint point) const
{
    // A pointer above or below the text, as in a drag, is held to the lines there are.
    const qint64 line = std::clamp<qint64>(m_top + (point.y() - kMargin) / m_lineHeight, 0, LineCount() - 1);
    qint64 offset = -1;
    ForEachPlace(line, [&](qint64 at, int x, char16_t c) {
        // The first character whose middle lies right of the pointer wins. One at x 2 with advance
        // 8 is taken up to x 5; from 6 on it is the next, and past the last the line's end.
        if (offset < 0 && point.x() < x + Advance(c) / 2)
            offset = at;
    });
    return offset >= 0 ? offset : LineEnd(line);
}

void CReceiveView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_caret = OffsetAt(event->position().toPoint());
    // A plain click ends the selection, so the next bytes make the view follow again; with Shift
    // the anchor stays and the selection reaches to the click.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_caret;
    viewport()->update();
}

void CReceiveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Only the caret moves; once it leaves the anchor, new bytes no longer scroll the view.
    m_caret = OffsetAt(event->position().toPoint());
    viewport()->update();
}

void CReceiveView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A double click takes the word (or hex group) under the pointer.
    const auto inWord = [this](qint64 offset) {
        // The bounds come first, so that the walk in both directions never reads a character
        // outside the text. In hex display the dash ends it, leaving the two digits.
        return offset >= DisplayBegin() && offset < DisplayEnd() && QChar(DisplayCharAt(offset)).isLetterOrNumber();
    };
    qint64 start = OffsetAt(event->position().toPoint());
    qint64 end = start;
    while (inWord(start - 1))
        --start;
    while (inWord(end))
        ++end;
    m_anchor = start;
    m_caret = end;
    viewport()->update();
}

void CReceiveView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy)
        Copy();
    else if (event == QKeySequence::SelectAll)
        SelectAll();
    else
        QAbstractScrollArea::keyPressEvent(event);  // page and arrow keys scroll
}

void CReceiveView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("複製(&C)"), this, &CReceiveView::Copy);
    copy->setEnabled(m_anchor != m_caret);
    menu.addAction(tr("全選(&A)"), this, &CReceiveView::SelectAll);
    // exec runs its own event loop, so the selection may change while the menu is open; Copy
    // therefore tests it again.
    menu.exec(event->globalPos());
}

QString CReceiveView::SelectedText() const
{
    // The caret lies before the anchor after a drag backwards, so the two are put in order.
    return DisplayText(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret));
}

void CReceiveView::SelectAll()
{
    // Bytes that come later are not part of the selection, and the view stays put while it is
    // held.
    m_anchor = DisplayBegin();
    m_caret = DisplayEnd();
    viewport()->update();
}

void CReceiveView::Copy()
{
    // Without a selection the clipboard keeps what it has.
    if (m_anchor != m_caret)
        QApplication::clipboard()->setText(SelectedText());
}
