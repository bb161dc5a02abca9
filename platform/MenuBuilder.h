#pragma once

#include "resources/DialogTemplate.h"

#include <functional>
#include <span>

class QMenuBar;

// Makes the menus of a menu resource in `menuBar`: each entry's parent is the
// popup of the nearest earlier entry one level up. An item's object name is
// its command id in decimal, and choosing it runs `command` with that id.
// Every text is translated in the context "Menu", where the resource marks
// its texts.
void BuildFromMenu(QMenuBar* menuBar, std::span<const res::MenuEntry> entries,
                   const std::function<void(int id)>& command);
