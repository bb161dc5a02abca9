/*
 * Turns what was given for --port into a name to show and a device, and finds two targets that
 * lead to one device. ResolvePort tries COM name, COM<n>= entry, network address and path in that
 * order, and the first form that fits decides, even when it ends in an error. SameDevice then
 * compares resolved targets by device, since their names may differ.
 */
#include "cli/PortTarget.h"

#include "serial/NetworkAddress.h"
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PortTarget)
};

} // namespace

std::optional<int> ComNumber(const QString& given)
{
    // Nine digits at most, so the largest number, 999999999, fits an int and toInt cannot
    // overflow.
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,8})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(given);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

std::optional<PortTarget> ResolvePort(const QString& given, const PortMap& map, QString* error)
{
    if (const std::optional<int> number = ComNumber(given)) {
        const QString name = QStringLiteral("COM%1").arg(*number);
        const QString device = map.DevicePath(*number);
        if (device.isEmpty()) {
            *error = Words::tr("%1 不在通訊埠清單中（KORVANT_PORTS，或找到的裝置：korvant-cli ports）").arg(name);
            return std::nullopt;
        }
        return PortTarget{name, device};
    }
    int number = 0;
    QString device;
    // An entry such as COM7=/dev/ttyUSB0 holds a slash, so it has to be taken apart before the
    // path test.
    if (ParsePortEntry(given, &number, &device)) {
        if (LooksLikeNetworkAddress(device) && !ParseNetworkAddress(device)) {
            *error = Words::tr("--port %1：%2 不是網路通訊埠的位址").arg(given, device);
            return std::nullopt;
        }
        return PortTarget{QStringLiteral("COM%1").arg(number), device};
    }
    // Ahead of the path test as well: an address has slashes, and a malformed one would pass for a
    // path.
    if (LooksLikeNetworkAddress(given)) {
        const std::optional<NetworkAddress> address = ParseNetworkAddress(given);
        if (!address) {
            *error = Words::tr("--port %1 不是網路通訊埠的位址（rfc2217://主機:埠 或 tcp://主機:埠）").arg(given);
            return std::nullopt;
        }
        return PortTarget{address->Endpoint(), address->Text()};
    }
    if (given.contains(u'/'))
        return PortTarget{QFileInfo(given).fileName(), given};
    *error = Words::tr("--port %1 不是 COM 名稱，也不是裝置路徑").arg(given);
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> SameDevice(const std::vector<PortTarget>& targets)
{
    // A device by its numbers, a network port by its address: one server
    // port is one line, whichever way it is reached.
    std::vector<std::optional<std::pair<dev_t, QString>>> devices;
    for (const PortTarget& target : targets) {
        if (const std::optional<NetworkAddress> address = ParseNetworkAddress(target.device)) {
            // Host names ignore case, hence the lower case. The colon keeps this text from
            // equalling the empty one of a character device.
            devices.push_back(std::pair{dev_t(0), QStringLiteral("%1:%2").arg(address->host.toLower()).arg(address->port)});
            continue;
        }
        struct stat info {};
        const bool device = ::stat(QFile::encodeName(target.device).constData(), &info) == 0 && S_ISCHR(info.st_mode);
        // A null keeps the place of a target that cannot be compared, so indexes here stay indexes
        // into targets.
        devices.push_back(device ? std::optional(std::pair{info.st_rdev, QString()}) : std::nullopt);
    }
    for (std::size_t second = 1; second < devices.size(); ++second) {
        for (std::size_t first = 0; first < second; ++first) {
            // Two empty optionals compare equal, so without the first test two missing paths would
            // count as one device.
            if (devices[first] && devices[first] == devices[second])
                return std::pair{first, second};
        }
    }
    return std::nullopt;
}
