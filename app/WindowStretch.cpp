/*
 * Sorts a control by its default position into the first zone that matches, so the order of the
 * tests matters.
 */
#include "app/WindowStretch.h"

QRect StretchedRect(const QRect& original, const StretchZones& zones, int dx, int dy)
{
    // With dy = 100 the view grows by 66, and the send box moves down 66 and grows by 34, so its
    // bottom edge moves by exactly 100.
    const int toView = dy * 2 / 3;
    QRect rect = original;
    if (original.left() >= zones.tabLeft) {
        rect.translate(dx, 0);
        rect.setHeight(original.height() + dy);
        return rect;
    }
    if (original.top() >= zones.comGroupTop)
        return rect.translated(0, dy);
    if (original.contains(zones.receiveView) && original != zones.receiveView)
        return rect.adjusted(0, 0, dx, dy);  // the terminal's group box
    if (original == zones.receiveView)
        return rect.adjusted(0, 0, dx, toView);
    if (original == zones.sendBox)
        return rect.translated(0, toView).adjusted(0, 0, dx, dy - toView);
    if (original.top() > zones.sendBox.bottom())
        rect.translate(0, dy);
    else if (original.top() > zones.receiveView.bottom())
        rect.translate(0, toView);
    if (original.right() >= zones.receiveView.right())
        rect.translate(dx, 0);
    return rect;
}
