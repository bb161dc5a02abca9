/*
 * Draws a label's text shortened to the width at hand and offers the whole text as a tooltip while
 * it is cut.
 */
#include "app/ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

QString ElidingLabel::ShownText() const
{
    // Worked out afresh on each call, so it follows changes of size, font or text.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

bool ElidingLabel::event(QEvent* event)
{
    // Text that fits keeps QLabel's ordinary tooltip handling.
    if (event->type() != QEvent::ToolTip || ShownText() == text())
        return QLabel::event(event);
    const QString own = toolTip();
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), own.isEmpty() ? text() : text() + u'\n' + own, this);
    return true;
}
