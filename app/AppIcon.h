#pragma once

#include <QIcon>

// Icon 128, the program's icon: a motor drive's front with its display.
QIcon AppIcon();
