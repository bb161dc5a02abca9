/*
 * Turns one port argument into a name and a device, trying the COM form first and a path second.
 */
#include "cli/PortTarget.h"

#include "platform/NumberReading.h"
#include "serial/PortMap.h"

#include <QFileInfo>
#include <QRegularExpression>

std::optional<PortTarget> ResolvePort(const QString& given, const PortMap& map, QString* error)
{
    // Capitals only, no leading zero, at most three digits: COM7 and COM999 match, while COM07 and
    // com7 fall through to the path test.
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    if (const QRegularExpressionMatch match = comName.match(given); match.hasMatch()) {
        const QString device = map.DevicePath(match.captured(1).toInt());
        if (device.isEmpty()) {
            *error = QStringLiteral("%1 不在通訊埠清單中（KORVANT_PORTS，或找到的裝置：korvant-cli ports）").arg(given);
            return std::nullopt;
        }
        return PortTarget{given, device};
    }
    if (given.contains(u'/'))
        return PortTarget{QFileInfo(given).fileName(), given};
    *error = QStringLiteral("--port %1 不是 COM 名稱，也不是裝置路徑").arg(given);
    return std::nullopt;
}
