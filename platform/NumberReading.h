#pragma once

#include <QStringView>

// Reads a number the way every text of the program is read: leading white
// space skipped, one optional sign, then the digits of the base up to the first
// other character. A text without such digits gives 0; a value beyond the
// signed 32-bit range is clamped to its limits.
int ReadNumber(QStringView text, int base = 10);
