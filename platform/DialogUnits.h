#pragma once

#include <QFont>
#include <QRect>

// The dialog templates' face "細明體" is a Ming face; Linux has AR PL UMing TW
// (and Noto Sans CJK TC as a fallback) in its place.
QFont DialogFont(const char* face, int pointSize);

// Dialog units as Windows defines them for a dialog font: a horizontal unit
// is a quarter of the average width of the Latin letters, a vertical unit an
// eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int du) const;
    int Y(int du) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

private:
    int m_baseX;
    int m_baseY;
};
