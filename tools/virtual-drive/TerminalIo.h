#pragma once

#include "DriveLogic.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

class RecordFolder;

// Reading and writing the terminal's master side, shared by the drive's two modes.

// Reads once into buffer and records what came; nothing when nothing was waiting.
// Throws std::system_error when the terminal or the record fails.
std::optional<std::string_view> ReadTerminal(int masterFd, std::span<char> buffer, RecordFolder *record);

// Writes as much of pending as the terminal takes now and drops it from pending.
void WriteTerminal(int masterFd, std::string &pending);

// The earlier of two times, either of which may be missing.
std::optional<DriveClock::time_point> Earliest(std::optional<DriveClock::time_point> a,
                                               std::optional<DriveClock::time_point> b);
