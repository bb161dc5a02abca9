#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

#include <cstring>

QStringList DialogFamilies()
{
    return {QStringLiteral("AR PL UMing TW"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK TC")};
}

QFont DialogFont(const char* face, int pointSize)
{
    QFont font;
    if (std::strcmp(face, "細明體") == 0)
        font.setFamilies(DialogFamilies());
    else
        font.setFamily(QString::fromUtf8(face));
    font.setPointSize(pointSize);
    return font;
}

namespace {

int MulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    // Rounds to the nearest, halves away from zero: 7 units at a base of 6 give (42 + 2) / 4 = 11
    // for 10.5.
    return static_cast<int>((product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, which is then halved with
    // rounding: 364 pixels give 14, then 7.
    m_baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    m_baseY = metrics.height();
}

int DialogUnits::X(int du) const
{
    return MulDiv(du, m_baseX, 4);
}

int DialogUnits::Y(int du) const
{
    return MulDiv(du, m_baseY, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}
