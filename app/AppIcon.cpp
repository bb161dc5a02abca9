/*
 * Paints the program's icon in code: AppIcon collects one pixmap for each of five sizes, and
 * DrawIcon paints each from the same shapes, so no image file is loaded.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes are given on a 32 by 32 grid; at size 48 the factor is 1.5, so the housing's width of
    // 24 units becomes 36 pixels.
    painter.scale(size / 32.0, size / 32.0);

    // Drive housing.
    painter.setPen(QPen(QColor(20, 40, 70), 1.2));
    painter.setBrush(QColor(44, 96, 160));
    painter.drawRoundedRect(QRectF(4, 2, 24, 28), 3, 3);
    // Display.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 20, 10));
    painter.drawRect(QRectF(8, 6, 16, 7));
    painter.setBrush(QColor(90, 230, 90));
    for (int segment = 0; segment < 3; ++segment)
        painter.drawRect(QRectF(10 + segment * 4.5, 8, 3, 3));
    // Motor shaft seen from the front.
    painter.setPen(QPen(QColor(230, 230, 230), 1.5));
    painter.setBrush(QColor(200, 205, 215));
    painter.drawEllipse(QPointF(16, 22), 5.5, 5.5);
    painter.setBrush(QColor(60, 60, 70));
    painter.drawEllipse(QPointF(16, 22), 1.8, 1.8);
    return pixmap;
}

}  // namespace

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
