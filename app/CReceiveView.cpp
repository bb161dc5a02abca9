#include "app/CReceiveView.h"

#include "app/WhiteOnBlack.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <limits>

#include <vector>

namespace {

constexpr int kMargin = 2;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Control characters are drawn as their pictures, so every byte stays visible.
QChar Shown(char16_t code)
{
    if (code < 0x20 && code != u'\r' && code != u'\n')
        return QChar(char16_t(0x2400 + code));
    if (code == 0x7F)
        return QChar(char16_t(0x2421));
    return QChar(code);
}

char16_t HexChar(uchar byte, qsizetype place)
{
    return place == 0 ? kHexDigits[byte >> 4] : place == 1 ? kHexDigits[byte & 0xF] : u'-';
}

}  // namespace

CReceiveView::CReceiveView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_layout(1, [this](char16_t c) { return Advance(c); }),
      m_scrollBarSync(new QTimer(this))
{
    m_scrollBarSync->setSingleShot(true);
    m_scrollBarSync->setInterval(100);
    connect(m_scrollBarSync, &QTimer::timeout, this, &CReceiveView::SyncScrollBar);
    PaintWhiteOnBlack(this);
    // Opaque all through, so that drawing the view never draws what lies behind it.
    setAutoFillBackground(true);
    verticalScrollBar()->setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    NoteLastPlaces(0);
    MeasureFont();
}

// Each of the 256 characters a byte can show as gets its glyph and advance
// once, so that laying out and painting never shape text.
void CReceiveView::MeasureFont()
{
    QFont font = this->font();
    font.setKerning(false);
    viewport()->setFont(font);
    m_rawFont = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = m_glyphs[code];
        glyph.shown = Shown(char16_t(code));
        glyph.index = 0;
        glyph.advance = metrics.horizontalAdvance(glyph.shown);
        if (m_rawFont.isValid() && m_rawFont.supportsCharacter(glyph.shown)) {
            const QList<quint32> indexes = m_rawFont.glyphIndexesForString(QString(glyph.shown));
            if (!indexes.isEmpty() && indexes[0] != 0) {
                glyph.index = indexes[0];
                glyph.advance = m_rawFont.advancesForGlyphIndexes(indexes).value(0).x();
            }
        }
        // Whole pixels: every glyph then stands on the pixel grid, drawn from
        // one cached image instead of one per fractional position.
        glyph.advance = std::max(1.0, std::round(glyph.advance));
    }
    m_lineHeight = qMax(1, qCeil(metrics.height()));
    m_ascent = qCeil(metrics.ascent());
    m_groupWidth = 1;
    for (int digit = 0; digit < 16; ++digit)
        m_groupWidth = std::max(m_groupWidth, 2 * Advance(kHexDigits[digit]) + Advance(u'-'));
}

const CReceiveView::Glyph& CReceiveView::GlyphOf(char16_t c) const
{
    if (c < 256)
        return m_glyphs[c];
    if (c == kNulPlaceholder)
        return m_glyphs[0];
    m_otherGlyph.shown = QChar(c);
    m_otherGlyph.index = 0;
    m_otherGlyph.advance = std::max(1.0, std::round(QFontMetricsF(viewport()->font()).horizontalAdvance(QChar(c))));
    return m_otherGlyph;
}

QString CReceiveView::toPlainText() const
{
    return m_hex ? TextBetween(0, TextLength()) : m_text;
}

qsizetype CReceiveView::TextLength() const
{
    return m_hex ? 3 * m_bytes.size() : m_text.size();
}

char16_t CReceiveView::CharAt(qsizetype offset) const
{
    return m_hex ? HexChar(uchar(m_bytes[offset / 3]), offset % 3) : m_text[offset].unicode();
}

QString CReceiveView::TextBetween(qsizetype from, qsizetype to) const
{
    if (!m_hex)
        return m_text.mid(from, to - from);
    QString text(to - from, Qt::Uninitialized);
    for (qsizetype i = from; i < to; ++i)
        text[i - from] = QChar(CharAt(i));
    return text;
}

void CReceiveView::NoteLastPlaces(qsizetype from)
{
    if (from == 0)
        m_lastPlace.fill(-1);
    for (qsizetype i = from; i < m_text.size(); ++i) {
        const char16_t c = m_text[i].unicode();
        if (c < m_lastPlace.size())
            m_lastPlace[c] = i;
    }
}

qsizetype CReceiveView::LastIndexOf(QChar c) const
{
    if (!m_hex)
        return c.unicode() < m_lastPlace.size() ? m_lastPlace[c.unicode()] : m_text.lastIndexOf(c);
    // Hex text is made of upper-case digits and hyphens: nothing else is ever in it.
    if (!QStringView(u"0123456789ABCDEF-").contains(c))
        return -1;
    for (qsizetype offset = TextLength() - 1; offset >= 0; --offset) {
        if (CharAt(offset) == c.unicode())
            return offset;
    }
    return -1;
}

void CReceiveView::setPlainText(const QString& text)
{
    m_hex = false;
    m_bytes.clear();
    m_text = text;
    NoteLastPlaces(0);
    m_anchor = m_caret = 0;
    m_top = 0;
    Relayout();
}

void CReceiveView::clear()
{
    setPlainText(QString());
}

void CReceiveView::AppendBytes(const QByteArray& bytes, bool hex)
{
    if (TextLength() == 0)
        m_hex = hex;
    if (m_hex != hex) {  // a view in one mode asked for the other: keep what it shows as text
        m_text = toPlainText();
        m_bytes.clear();
        m_hex = false;
        NoteLastPlaces(0);
        Relayout();
    }
    const qsizetype oldLength = TextLength();
    if (m_hex) {
        m_bytes += bytes;
    } else if (hex) {
        for (char byte : bytes)
            m_text += QString::asprintf("%02X-", uchar(byte));
    } else {
        QString chars(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            chars[i] = bytes[i] == 0 ? QChar(kNulPlaceholder) : QChar(uchar(bytes[i]));
        m_text += chars;
    }
    if (!m_hex) {
        m_layout.Append(m_text, oldLength);
        NoteLastPlaces(oldLength);
    }

    // Only the lines from the one that grew on change.
    const qsizetype changed = m_hex ? oldLength / 3 / m_groupsPerLine : m_layout.LineOf(oldLength);
    if (changed < m_top + VisibleLines() + 1) {
        const int y = kMargin + int(std::max<qsizetype>(0, changed - m_top)) * m_lineHeight;
        viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
    }
    if (!m_scrollBarSync->isActive())
        m_scrollBarSync->start();
}

void CReceiveView::ShowEnd()
{
    if (m_anchor != m_caret)
        return;  // the user is working with a selection: leave it and the view where they are
    m_anchor = m_caret = TextLength();
    ScrollTo(LastTop());
}

QString CReceiveView::SelectedText() const
{
    return TextBetween(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret));
}

qsizetype CReceiveView::LineCount() const
{
    return m_hex ? std::max<qsizetype>(1, (m_bytes.size() + m_groupsPerLine - 1) / m_groupsPerLine)
                 : m_layout.LineCount();
}

qsizetype CReceiveView::LineStart(qsizetype line) const
{
    return m_hex ? 3 * line * m_groupsPerLine : m_layout.LineStart(line);
}

qsizetype CReceiveView::LineEnd(qsizetype line) const
{
    return m_hex ? std::min(TextLength(), 3 * (line + 1) * m_groupsPerLine) : m_layout.LineEnd(m_text, line);
}

void CReceiveView::Relayout()
{
    m_groupsPerLine = std::max(1, int((viewport()->width() - 2 * kMargin) / m_groupWidth));
    if (!m_hex)
        m_layout.Reset(viewport()->width() - 2 * kMargin, m_text);
    m_top = std::min(m_top, LastTop());
    SyncScrollBar();
    viewport()->update();
}

qsizetype CReceiveView::LastTop() const
{
    return std::max<qsizetype>(0, LineCount() - VisibleLines());
}

void CReceiveView::ScrollTo(qsizetype top)
{
    top = std::clamp<qsizetype>(top, 0, LastTop());
    if (top == m_top)
        return;
    const qsizetype lines = m_top - top;
    m_top = top;
    if (std::abs(lines) < VisibleLines())
        viewport()->scroll(0, int(lines) * m_lineHeight);
    else
        viewport()->update();
    if (!m_scrollBarSync->isActive())
        m_scrollBarSync->start();
}

void CReceiveView::scrollContentsBy(int, int)
{
    ScrollTo(verticalScrollBar()->value());
}

int CReceiveView::VisibleLines() const
{
    return qMax(1, (viewport()->height() - kMargin) / m_lineHeight);
}

void CReceiveView::SyncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(VisibleLines());
    bar->setSingleStep(1);
    bar->setRange(0, int(std::min<qsizetype>(LastTop(), std::numeric_limits<int>::max())));
    bar->setValue(int(m_top));
}

void CReceiveView::DrawRun(QPainter& painter, double x, int baseline, qsizetype from, qsizetype to) const
{
    std::vector<quint32> indexes;
    std::vector<QPointF> positions;
    indexes.reserve(to - from);
    positions.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const Glyph& glyph = GlyphOf(CharAt(i));
        if (glyph.index != 0) {
            indexes.push_back(glyph.index);
            positions.emplace_back(x, baseline);
        } else {
            painter.drawText(QPointF(x, baseline), QString(glyph.shown));
        }
        x += glyph.advance;
    }
    if (indexes.empty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setRawData(indexes.data(), positions.data(), int(indexes.size()));
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void CReceiveView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const qsizetype first = m_top + std::max(0, area.top() - kMargin) / m_lineHeight;
    const qsizetype last =
        std::min<qsizetype>(LineCount(), m_top + (area.bottom() - kMargin) / m_lineHeight + 1);
    const qsizetype selectionStart = std::min(m_anchor, m_caret);
    const qsizetype selectionEnd = std::max(m_anchor, m_caret);
    const QPalette& colours = palette();
    for (qsizetype line = first; line < last; ++line) {
        const qsizetype start = LineStart(line);
        const qsizetype end = LineEnd(line);
        const int top = kMargin + int(line - m_top) * m_lineHeight;
        const int baseline = top + m_ascent;
        painter.setPen(colours.color(QPalette::Text));
        DrawRun(painter, kMargin, baseline, start, end);

        const qsizetype from = std::max(start, selectionStart);
        const qsizetype to = std::min(end, selectionEnd);
        if (from >= to)
            continue;
        double x = kMargin;
        for (qsizetype i = start; i < from; ++i)
            x += Advance(CharAt(i));
        double width = 0;
        for (qsizetype i = from; i < to; ++i)
            width += Advance(CharAt(i));
        painter.fillRect(QRectF(x, top, width, m_lineHeight), colours.color(QPalette::Highlight));
        painter.setPen(colours.color(QPalette::HighlightedText));
        DrawRun(painter, x, baseline, from, to);
    }
}

void CReceiveView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void CReceiveView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        Relayout();
    }
}

qsizetype CReceiveView::OffsetAt(QPoint point) const
{
    const qsizetype line = std::clamp<qsizetype>(m_top + (point.y() - kMargin) / m_lineHeight, 0, LineCount() - 1);
    const qsizetype end = LineEnd(line);
    double x = kMargin;
    for (qsizetype i = LineStart(line); i < end; ++i) {
        const double width = Advance(CharAt(i));
        if (point.x() < x + width / 2)
            return i;
        x += width;
    }
    return end;
}

void CReceiveView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_caret = OffsetAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_caret;
    viewport()->update();
}

void CReceiveView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_caret = OffsetAt(event->position().toPoint());
    viewport()->update();
}

void CReceiveView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A double click takes the word (or hex group) under the pointer.
    const auto inWord = [this](qsizetype i) { return i >= 0 && i < TextLength() && QChar(CharAt(i)).isLetterOrNumber(); };
    qsizetype start = OffsetAt(event->position().toPoint());
    qsizetype end = start;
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
    QAction* copy = menu.addAction(QStringLiteral("複製(&C)"), this, &CReceiveView::Copy);
    copy->setEnabled(m_anchor != m_caret);
    menu.addAction(QStringLiteral("全選(&A)"), this, &CReceiveView::SelectAll);
    menu.exec(event->globalPos());
}

void CReceiveView::SelectAll()
{
    m_anchor = 0;
    m_caret = TextLength();
    viewport()->update();
}

void CReceiveView::Copy()
{
    if (m_anchor != m_caret)
        QApplication::clipboard()->setText(SelectedText());
}
