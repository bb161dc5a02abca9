#pragma once

#include "modbus/PollSetup.h"

#include <QCoreApplication>
#include <QString>

// The Modbus master window's connection, period and table, kept between runs
// in the program's settings (QSettings), in the form of a saved setup file.
class ModbusMasterSettings {
    Q_DECLARE_TR_FUNCTIONS(ModbusMasterSettings)

public:
    // What was kept last; the defaults when nothing was. A settings file that
    // cannot be read is set aside as "<file>.damaged-<time>" for whoever wants
    // what it held, and `warning` says so; when it cannot be set aside,
    // nothing is saved over it in this run.
    PollSetup Load(QString* warning);
    void Save(const PollSetup& setup);

private:
    bool m_mayWrite = true;
};
