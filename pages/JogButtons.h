#pragma once

#include "pages/CBtnDwonUp.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"

// Makes the jog buttons of a page template (1024 and 1025 on both pages that
// have them) press-and-release buttons.
inline QWidget* MakeJogButton(const res::Control& control, const QString& text, QWidget* parent)
{
    if (control.id != ids::motion::kJogForward && control.id != ids::motion::kJogReverse)
        return nullptr;
    auto* button = new CBtnDwonUp(parent);
    button->setText(text);
    return button;
}
