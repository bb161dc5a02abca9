#pragma once

#include <QString>

#include <optional>

// How much of the received bytes the receive view keeps, in megabytes (of
// 2^20 bytes): set from --view-limit-mb or KORVANT_VIEW_LIMIT_MB, 32 unless
// set.
inline constexpr int kDefaultViewLimitMb = 32;
inline constexpr int kLargestViewLimitMb = 65536;

// A limit as given: a whole number of megabytes from 1 to kLargestViewLimitMb,
// decimal digits only.
std::optional<int> ParseViewLimitMb(const QString& text);
