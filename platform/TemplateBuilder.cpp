#include "platform/TemplateBuilder.h"

#include "platform/ComboList.h"
#include "platform/TabControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace {

QWidget* MakeControl(const res::Control& control, const QString& text, QWidget* parent, QRect rect)
{
    switch (control.kind) {
    case res::Kind::Label: {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        label->setAlignment((control.style & res::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        return label;
    }
    case res::Kind::GroupBox:
        return new QGroupBox(text, parent);
    case res::Kind::PushButton:
    case res::Kind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(control.kind == res::Kind::DefPushButton);
        return button;
    }
    case res::Kind::CheckBox:
        return new QCheckBox(text, parent);
    case res::Kind::RadioButton:
        return new QRadioButton(text, parent);
    case res::Kind::Edit:
        if (control.style & res::Multiline) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(control.style & res::ReadOnly);
            edit->setVerticalScrollBarPolicy(control.style & res::VScroll ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
            return edit;
        } else {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly(control.style & res::ReadOnly);
            if (control.style & res::Number)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            return edit;
        }
    case res::Kind::ComboBox: {
        auto* combo = new ComboList(control.style & res::Sorted, parent);
        if (!text.isEmpty()) {
            for (const QString& entry : text.split(u'\n'))
                combo->AddString(entry);
        }
        return combo;
    }
    case res::Kind::TabControl:
        return new TabControl(parent);
    case res::Kind::Icon: {
        auto* icon = new QLabel(parent);
        icon->setPixmap(QApplication::windowIcon().pixmap(rect.size()));
        return icon;
    }
    }
    return nullptr;
}

}  // namespace

QString TemplateText(int dialogId, const char* text)
{
    if (!*text)
        return {};
    return QCoreApplication::translate(QByteArray("Dialog" + QByteArray::number(dialogId)).constData(), text);
}

DialogUnits BuildFromTemplate(QWidget* window, const res::Dialog& dialog, const ControlFactory& factory, int top)
{
    window->setObjectName(QString::number(dialog.id));
    window->setFont(DialogFont(dialog.font, dialog.pointSize));
    const DialogUnits units(window->font());
    window->setFixedSize(units.X(dialog.cx), units.Y(dialog.cy) + top);
    if (!(dialog.style & res::ChildPage))
        window->setWindowTitle(TemplateText(dialog.id, dialog.caption));

    QButtonGroup* radioGroup = nullptr;
    for (const res::Control& control : dialog.controls) {
        QRect rect = units.ToPixels(control.x, control.y, control.cx, control.cy);
        rect.translate(0, top);
        const QString text = TemplateText(dialog.id, control.text);
        QWidget* widget = factory ? factory(control, text, window) : nullptr;
        if (!widget)
            widget = MakeControl(control, text, window, rect);
        if (control.id != -1)
            widget->setObjectName(QString::number(control.id));
        if (control.kind == res::Kind::ComboBox)
            rect.setHeight(widget->sizeHint().height());  // the template's height is the opened list's
        if (auto* label = qobject_cast<QLabel*>(widget); label && control.cy <= 8) {
            // A one-line caption longer than its place in the template (the
            // Linux face is wider) runs on to the right instead of breaking
            // into a second line that the place has no room for.
            // A character from a fallback face may need a taller line.
            label->setWordWrap(false);
            rect.setWidth(std::max(rect.width(), label->sizeHint().width()));
            rect.setHeight(std::max(rect.height(), label->sizeHint().height()));
        }
        // So does a check box's or a radio button's translated text, which
        // may be longer than the template's; the template's own stays in the
        // place it was laid out in.
        if ((qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) &&
            text != QString::fromUtf8(control.text))
            rect.setWidth(std::max(rect.width(), widget->sizeHint().width()));
        widget->setGeometry(rect);
        widget->setVisible(!(control.style & res::Hidden));
        widget->setEnabled(!(control.style & res::Disabled));
        if (control.kind == res::Kind::GroupBox)
            widget->lower();

        if (control.kind == res::Kind::RadioButton) {
            if (!radioGroup || (control.style & res::Group))
                radioGroup = new QButtonGroup(window);
            radioGroup->addButton(static_cast<QAbstractButton*>(widget));
        } else if (control.style & res::Group) {
            radioGroup = nullptr;
        }
    }
    return units;
}
