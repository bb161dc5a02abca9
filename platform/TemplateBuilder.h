#pragma once

#include "platform/DialogUnits.h"
#include "resources/DialogTemplate.h"

#include <QWidget>

#include <functional>

// Makes the widgets of a dialog template. A control's object name is its id
// in decimal; controls without an id get none. The factory may supply the
// widget for a control (a class of the program's own), given the control's
// text in the program's language; when it returns null the control's kind
// decides.
using ControlFactory = std::function<QWidget*(const res::Control& control, const QString& text, QWidget* parent)>;

// Creates the controls of `dialog` as children of `window`, shifted down by
// `top` pixels (room for a menu bar), gives `window` the template's id as
// object name, its font, its fixed size and, for top-level templates, the
// caption. Every text is translated (TemplateText). Returns the dialog units
// used.
DialogUnits BuildFromTemplate(QWidget* window, const res::Dialog& dialog, const ControlFactory& factory = {},
                              int top = 0);

// A text of the template with id `dialogId` (a caption, a control's text) in
// the program's language: translated in the context "Dialog<id>", where the
// templates mark their texts.
QString TemplateText(int dialogId, const char* text);

// The control with the given id among the window's own controls (not those
// of child pages, which may reuse ids).
template <typename Widget = QWidget>
Widget* Control(const QWidget* window, int id)
{
    return window->findChild<Widget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}
