#pragma once

#include "pages/CBtnDwonUp.h"
#include "platform/TemplateBuilder.h"

// Makes controls 1024 and 1025 of a page template jog buttons.
inline QWidget* MakeJogButton(const res::Control& control, QWidget* parent)
{
    if (control.id != 1024 && control.id != 1025)
        return nullptr;
    auto* button = new CBtnDwonUp(parent);
    button->setText(QString::fromUtf8(control.text));
    return button;
}
