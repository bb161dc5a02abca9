#include "platform/MenuBuilder.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

QString MenuText(const char* text)
{
    return QCoreApplication::translate("Menu", text);
}

}  // namespace

void BuildFromMenu(QMenuBar* menuBar, std::span<const res::MenuEntry> entries,
                   const std::function<void(int id)>& command)
{
    QList<QMenu*> popups;
    for (size_t i = 0; i < entries.size(); ++i) {
        const res::MenuEntry& entry = entries[i];
        popups.resize(entry.depth);
        QWidget* parent = entry.depth == 0 ? static_cast<QWidget*>(menuBar) : popups.back();
        const bool isPopup = i + 1 < entries.size() && entries[i + 1].depth > entry.depth;
        if (!entry.text) {
            static_cast<QMenu*>(parent)->addSeparator();
        } else if (isPopup) {
            auto* popup = new QMenu(MenuText(entry.text), parent);
            parent->addAction(popup->menuAction());
            popups.append(popup);
        } else {
            auto* action = new QAction(MenuText(entry.text), parent);
            action->setObjectName(QString::number(entry.id));
            QObject::connect(action, &QAction::triggered, action, [command, id = entry.id] { command(id); });
            parent->addAction(action);
        }
    }
}
