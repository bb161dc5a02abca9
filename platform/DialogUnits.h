#pragma once

#include <QFont>
#include <QStringList>
#include <QRect>

// The dialog templates' face "細明體" is a Ming face; Linux has AR PL UMing TW
// in its place, which the layout is measured in.
QFont DialogFont(const char* face, int pointSize);

// The families "細明體" stands for, in the order a character is looked for
// in them: AR PL UMing TW, then WenQuanYi Micro Hei for what it lacks ("絶";
// the program's package depends on both), then Noto Sans CJK TC where it is
// installed.
QStringList DialogFamilies();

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
