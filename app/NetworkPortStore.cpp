#include "app/NetworkPortStore.h"

#include "serial/NetworkAddress.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kPortsGroup = QStringLiteral("ports");
const QString kTimeoutKey = QStringLiteral("connect-timeout-s");
const QString kFolder = QStringLiteral("korvant");
const QString kFile = QStringLiteral("network-ports");

}  // namespace

NetworkPortStore::Saved NetworkPortStore::Load()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kFolder, kFile);
    Saved saved;
    bool ok = false;
    const int timeout = settings.value(kTimeoutKey).toInt(&ok);
    if (ok && timeout >= 1 && timeout <= kLongestTimeoutSeconds)
        saved.connectTimeoutSeconds = timeout;
    static const QRegularExpression comName(QRegularExpression::anchoredPattern(QStringLiteral("COM([1-9][0-9]?)")));
    settings.beginGroup(kPortsGroup);
    for (const QString& key : settings.childKeys()) {
        const QRegularExpressionMatch match = comName.match(key);
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        const std::optional<NetworkAddress> address = ParseNetworkAddress(settings.value(key).toString());
        if (number >= 1 && number <= PortMap::kHighestPort && address)
            saved.ports.insert(number, address->Text());
    }
    return saved;
}

void NetworkPortStore::Save(const Saved& saved)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kFolder, kFile);
    settings.setValue(kTimeoutKey, saved.connectTimeoutSeconds);
    settings.remove(kPortsGroup);
    settings.beginGroup(kPortsGroup);
    for (auto it = saved.ports.cbegin(); it != saved.ports.cend(); ++it)
        settings.setValue(QStringLiteral("COM%1").arg(it.key()), it.value());
    settings.endGroup();
    settings.sync();
}

void NetworkPortStore::Apply(const Saved& saved)
{
    PortMap::Current().SetNetworkPorts(saved.ports);
    network::SetConnectTimeout(std::chrono::seconds(saved.connectTimeoutSeconds));
}
