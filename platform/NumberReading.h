#pragma once

#include <QStringView>

#include <optional>

// Reads a number the way every text of the program is read: leading white
// space skipped, one optional sign, then the digits of the base up to the first
// other character. A text without such digits gives 0; a value beyond the
// signed 32-bit range is clamped to its limits.
int ReadNumber(QStringView text, int base = 10);

// The same reading, but nothing for a text without such digits (empty, blank,
// a sign alone, a word), where ReadNumber gives 0.
std::optional<int> ReadNumberIfAny(QStringView text, int base = 10);
