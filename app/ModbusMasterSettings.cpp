#include "app/ModbusMasterSettings.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("modbusMaster/setup");

PollSetup Defaults()
{
    PollSetup setup;
    setup.rows << PollRow{};
    return setup;
}

}  // namespace

PollSetup ModbusMasterSettings::Load()
{
    const QByteArray kept = QSettings().value(kKey).toByteArray();
    if (kept.isEmpty())
        return Defaults();
    QString why;
    return ReadSetup(kept, &why).value_or(Defaults());
}

void ModbusMasterSettings::Save(const PollSetup& setup)
{
    QSettings().setValue(kKey, SetupJson(setup));
}
