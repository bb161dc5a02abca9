#pragma once

#include "app/LineLayout.h"

#include <QAbstractScrollArea>
#include <QRawFont>
#include <QTimer>

#include <array>

// The terminal's receive view: white text on black, read-only, its text one
// character per received byte (three in hex display: "%02X-"), CR LF kept as
// two characters. Built for endless streams: appending costs in proportion to
// the new bytes, and painting draws only the visible lines straight from what
// is held, so an hour of input, or one line of hex bytes without end, costs no
// more per refresh than the first second did. The user can select with the
// mouse and copy.
class CReceiveView : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText)

public:
    // What stands for a received 0x00, which no text can show.
    static constexpr char16_t kNulPlaceholder = u'\u2400';

    explicit CReceiveView(QWidget* parent);

    QString toPlainText() const;
    void setPlainText(const QString& text);
    void clear();
    qsizetype TextLength() const;

    // Appends the bytes as text (one character per byte, the byte read as
    // ISO-8859-1) or in hex display as "%02X-" groups.
    void AppendBytes(const QByteArray& bytes, bool hex);
    // Puts the caret at the end and scrolls it into view, unless the user is
    // holding a selection.
    void ShowEnd();
    QString SelectedText() const;
    // The last place of `c` in the text, -1 when it has none.
    qsizetype LastIndexOf(QChar c) const;
    QString Mid(qsizetype from, qsizetype length) const { return TextBetween(from, from + length); }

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
    // advance, and its glyph in the view's font (0 when the font has none and
    // the character is drawn as text).
    struct Glyph {
        QChar shown;
        double advance = 0;
        quint32 index = 0;
    };

    const Glyph& GlyphOf(char16_t c) const;
    double Advance(char16_t c) const { return GlyphOf(c).advance; }
    char16_t CharAt(qsizetype offset) const;
    QString TextBetween(qsizetype from, qsizetype to) const;
    qsizetype LineCount() const;
    qsizetype LineStart(qsizetype line) const;
    qsizetype LineEnd(qsizetype line) const;
    void DrawRun(QPainter& painter, double x, int baseline, qsizetype from, qsizetype to) const;

    // Notes where each Latin-1 character last stands in the text, for the
    // characters from `from` on; from 0 it starts over.
    void NoteLastPlaces(qsizetype from);
    void MeasureFont();
    void Relayout();
    // Shows the lines from `top` on, moving what is already drawn instead of
    // drawing it again.
    void ScrollTo(qsizetype top);
    qsizetype LastTop() const;
    // The scroll bar follows the view a little later: under a stream it would
    // otherwise be drawn again on every refresh.
    void SyncScrollBar();
    int VisibleLines() const;
    qsizetype OffsetAt(QPoint point) const;
    void SelectAll();
    void Copy();

    // Text display holds the text itself; hex display holds the bytes and
    // makes their text when it is asked for.
    bool m_hex = false;
    QString m_text;
    QByteArray m_bytes;
    // In text display, the last place of each Latin-1 character, so that the
    // reply-block capture, which looks for the last braces ten times a
    // second, never scans a session's text.
    std::array<qsizetype, 256> m_lastPlace{};
    LineLayout m_layout;
    double m_groupWidth = 1;  // the widest "%02X-" group
    int m_groupsPerLine = 1;
    qsizetype m_top = 0;  // the first line shown
    QTimer* m_scrollBarSync;

    QRawFont m_rawFont;
    std::array<Glyph, 256> m_glyphs{};
    mutable Glyph m_otherGlyph;
    int m_lineHeight = 1;
    int m_ascent = 0;
    qsizetype m_anchor = 0;  // the selection runs from the anchor to the caret
    qsizetype m_caret = 0;
};
