/*
 * Adds four common fields to a copy of the command's own JSON, replacing equal keys.
 */
#include "cli/PortReport.h"

QJsonObject PortReport::ToJson() const
{
    QJsonObject object = json;
    object.insert(QStringLiteral("port"), port);
    object.insert(QStringLiteral("device"), device);
    object.insert(QStringLiteral("exit"), exitCode);
    object.insert(QStringLiteral("outcome"), outcome);
    return object;
}
