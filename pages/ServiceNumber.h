#pragma once

#include <QString>

#include <optional>

// The drive's three-digit service number, which the motor setup sends before
// the motor type. Set from --service-number or KORVANT_SERVICE_NUMBER; 000
// unless set.
int ServiceNumber();
void SetServiceNumber(int number);

// A service number as given: exactly three decimal digits.
std::optional<int> ParseServiceNumber(const QString& text);
