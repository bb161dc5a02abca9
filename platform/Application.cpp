/*
 * Offers key and mouse-button events to the MessageFilter windows around their target before Qt
 * delivers them.
 */
#include "platform/Application.h"

#include <QWidget>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

namespace {

bool IsInputMessage(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Events for objects that are not widgets pass here too, so this test must come before the
    // cast.
    if (receiver->isWidgetType() && IsInputMessage(event)) {
        auto* target = static_cast<QWidget*>(receiver);
        for (QWidget* window = target; window; window = window->parentWidget()) {
            if (auto* filter = dynamic_cast<MessageFilter*>(window); filter && filter->PreTranslateMessage(target, event))
                return true;
            // Tested after the window was asked, so a top-level window still gets its turn but its
            // parent does not.
            if (window->isWindow())
                break;
        }
    }
    return QApplication::notify(receiver, event);
}
