#include "pages/CBtnDwonUp.h"

#include "core/Commands.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "resources/ControlIds.h"

#include <QMouseEvent>

CBtnDwonUp::CBtnDwonUp(QWidget* parent) : QPushButton(parent)
{
}

int CBtnDwonUp::ControlId() const
{
    return objectName().toInt();
}

// The button keeps the mouse while it is held (Qt grabs it for a pressed
// button), so the release arrives here wherever the pointer has gone.
void CBtnDwonUp::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        DebugOutput(QStringLiteral("%1 OnLButtonDown").arg(quintptr(this), 0, 16));
        if (m_owner && ControlId() == ids::motion::kJogForward)
            m_owner->SendCommand(QString::fromLatin1(command::kJogForward));
        else if (m_owner && ControlId() == ids::motion::kJogReverse)
            m_owner->SendCommand(QString::fromLatin1(command::kJogReverse));
    }
    QPushButton::mousePressEvent(event);
}

void CBtnDwonUp::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        DebugOutput(QStringLiteral("%1 OnLButtonUp").arg(quintptr(this), 0, 16));
        if (m_owner && m_stopOnRelease && (ControlId() == ids::motion::kJogForward || ControlId() == ids::motion::kJogReverse))
            m_owner->SendCommand(QString::fromLatin1(command::kJogStop));
    }
    QPushButton::mouseReleaseEvent(event);
}
