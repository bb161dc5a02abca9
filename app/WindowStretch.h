#pragma once

#include <QRect>

// How the main window's controls follow it when it grows: the receive view
// takes two thirds of the extra height and the send box the rest, both take
// the extra width; the rows below each move down with them; the COM group
// moves down to the bottom; the tab control moves to the right and grows to
// the bottom; buttons at the terminal's right edge stay there.
struct StretchZones {
    QRect receiveView;
    QRect sendBox;
    int comGroupTop = 0;  // everything from here down is the COM group
    int tabLeft = 0;      // everything from here right is the tab control
};

// Where a control at `original` in the window's default size goes when the
// window is `dx` wider and `dy` taller.
QRect StretchedRect(const QRect& original, const StretchZones& zones, int dx, int dy);
