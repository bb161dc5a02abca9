#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRawFont>

#include <array>

// The 256 characters a byte shows as, each drawn once, opaque, in a cell as
// wide as its advance and as high as a line, in one pair of colours. A line
// is then put together by copying cells, which costs a fraction of drawing
// its glyphs again on every frame. What a glyph draws outside its cell is cut
// off, as in any character-cell terminal.
class GlyphCells {
public:
    struct Character {
        QChar shown;
        int advance = 1;
        quint32 index = 0;  // the glyph in the raw font; 0: drawn as text in the font
    };

    // Cells for a target of `pixelRatio` device pixels to a pixel.
    void Render(const std::array<Character, 256>& characters, const QRawFont& rawFont, const QFont& font, int height,
                int ascent, const QColor& text, const QColor& background, qreal pixelRatio);

    // Copies the cell of `code` to `target` (32 bits a pixel, of the ratio
    // the cells were made for) at (x, top), cut to the target.
    void Put(QImage& target, int x, int top, uchar code) const;

private:
    QImage m_cells;
    qreal m_pixelRatio = 1;
    std::array<int, 256> m_left{};
    std::array<int, 256> m_width{};
};

// Fills a rectangle (in pixels, not device pixels) of a 32-bit image with one
// colour, cut to the image.
void FillPixels(QImage& target, const QRect& rect, QRgb colour);
