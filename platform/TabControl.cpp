/*
 * Draws a page frame below a tab strip within one widget and tells where a page fits inside it.
 * The painting and the page rectangle both start from StripHeight, so they move together.
 */
#include "platform/TabControl.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

TabControl::TabControl(QWidget* parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
}

int TabControl::StripHeight() const
{
    return count() > 0 ? tabRect(0).height() : sizeHint().height();
}

QRect TabControl::PageRect() const
{
    const int top = StripHeight();
    // At 300 by 200 pixels with a strip of 30, the page is 296 by 168 at (1, 30).
    return QRect(1, top, width() - 4, height() - top - 2);
}

void TabControl::paintEvent(QPaintEvent* event)
{
    {
        // The block ends this painter before QTabBar opens its own on the same widget.
        QPainter painter(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        // Starts one pixel up, so that the tabs, painted afterwards, overlap the frame's top edge.
        const int top = StripHeight() - 1;
        frame.rect = QRect(0, top, width(), height() - top);
        frame.shape = QTabBar::RoundedNorth;
        frame.tabBarSize = QSize(width(), StripHeight());
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
    }
    QTabBar::paintEvent(event);
}
