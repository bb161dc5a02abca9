/*
 * Draws 256 characters once into a single strip image and afterwards composes text by copying
 * pixels out of it. Render fills the strip and records each cell's left edge and width in device
 * pixels; Put relies on those, so Render has to run first and again whenever font, colours or
 * pixel ratio change. FillPixels rounds its edges the same way as Put, so fills and cells line up
 * at fractional ratios.
 */
#include "app/GlyphCells.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

void GlyphCells::Render(const std::array<Character, 256>& characters, const QRawFont& rawFont, const QFont& font,
                        int height, int ascent, const QColor& text, const QColor& background, qreal pixelRatio)
{
    m_pixelRatio = pixelRatio;
    int width = 0;
    for (int code = 0; code < 256; ++code) {
        m_left[code] = width;
        // Rounded up so that a cell reaches the next one's rounded start: an advance of 7 at ratio
        // 1.5 is 10.5, stored as 11 device pixels.
        m_width[code] = int(std::ceil(characters[code].advance * pixelRatio));
        width += m_width[code];
    }
    m_cells = QImage(width, int(std::ceil(height * pixelRatio)), QImage::Format_RGB32);
    m_cells.fill(background);
    QPainter painter(&m_cells);
    painter.scale(pixelRatio, pixelRatio);
    painter.setPen(text);
    painter.setFont(font);
    for (int code = 0; code < 256; ++code) {
        const Character& character = characters[code];
        const qreal left = m_left[code] / pixelRatio;
        // The painter is scaled, so device offsets are divided back by the ratio. The clip keeps
        // an overhanging glyph out of the neighbouring cells of the strip.
        painter.setClipRect(QRectF(left, 0, m_width[code] / pixelRatio, height));
        const QPointF position(left, ascent);
        if (character.index == 0) {
            painter.drawText(position, QString(character.shown));
            continue;
        }
        QGlyphRun run;
        run.setRawFont(rawFont);
        run.setRawData(&character.index, &position, 1);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

void GlyphCells::Put(QImage& target, int x, int top, uchar code) const
{
    const int deviceX = int(std::lround(x * m_pixelRatio));
    const int deviceTop = int(std::lround(top * m_pixelRatio));
    // The visible part is worked out in cell coordinates. With deviceX at -3 copying starts at
    // column 3; with deviceX at 95 in a target 100 wide, an 11-wide cell ends at column 5.
    const int left = std::max(0, -deviceX);
    const int right = std::min(m_width[code], target.width() - deviceX);
    const int first = std::max(0, -deviceTop);
    const int last = std::min(m_cells.height(), target.height() - deviceTop);
    if (left >= right || first >= last)
        return;
    const qsizetype fromStride = m_cells.bytesPerLine();
    const qsizetype toStride = target.bytesPerLine();
    const uchar* from = m_cells.constBits() + first * fromStride + (m_left[code] + left) * qsizetype(sizeof(QRgb));
    uchar* to = target.bits() + (deviceTop + first) * toStride + (deviceX + left) * qsizetype(sizeof(QRgb));
    for (int row = first; row < last; ++row, from += fromStride, to += toStride)
        std::memcpy(to, from, std::size_t(right - left) * sizeof(QRgb));
}

void FillPixels(QImage& target, const QRect& rect, QRgb colour)
{
    const qreal ratio = target.devicePixelRatio();
    // QRect's right and bottom are inclusive, hence the 1 added before scaling and taken off
    // after. At ratio 1.5, x 0 to 6 fills device columns 0 to 10 and a rectangle starting at 7
    // begins at 11, with no gap or overlap.
    const QRect device = QRect(QPoint(int(std::lround(rect.left() * ratio)), int(std::lround(rect.top() * ratio))),
                               QPoint(int(std::lround((rect.right() + 1) * ratio)) - 1,
                                      int(std::lround((rect.bottom() + 1) * ratio)) - 1)) &
                         target.rect();
    for (int row = device.top(); row <= device.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(row)) + device.left();
        std::fill_n(line, device.width(), colour);
    }
}
