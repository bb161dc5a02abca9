#pragma once

#include "modbus/PollSetup.h"

// The Modbus master window's connection, period and table, kept between runs
// in the program's settings (QSettings), in the form of a saved setup file.
class ModbusMasterSettings {
public:
    // What was kept last; the defaults when nothing was, or what was kept
    // cannot be read.
    static PollSetup Load();
    static void Save(const PollSetup& setup);
};
