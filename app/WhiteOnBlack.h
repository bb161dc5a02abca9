#pragma once

#include <QPalette>
#include <QWidget>

// The terminal's two views show white text on black in every state.
inline void PaintWhiteOnBlack(QWidget* widget)
{
    QPalette colours = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Text, Qt::white);
    }
    widget->setPalette(colours);
}
