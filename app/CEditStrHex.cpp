#include "app/CEditStrHex.h"

CEditStrHex::CEditStrHex(QWidget* parent) : QPlainTextEdit(parent)
{
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Text, Qt::white);
    }
    setPalette(colours);
}
