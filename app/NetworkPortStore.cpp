#include "app/NetworkPortStore.h"

#include "app/ProgramSettings.h"
#include "app/SettingsFile.h"
#include "platform/DebugOutput.h"
#include "serial/NetworkAddress.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <functional>

namespace {

const QString kGroup = QStringLiteral("networkPorts");
const QString kPortsGroup = QStringLiteral("ports");
const QString kTimeoutKey = QStringLiteral("connect-timeout-s");

// The entries as kept, under "ports/COM<n>" and the time limit beside them,
// wherever they are kept; what is no COM number of the lists with a network
// address is passed over.
NetworkPortStore::Saved Read(const std::function<QVariant(const QString& key)>& value, const QStringList& portKeys)
{
    NetworkPortStore::Saved saved;
    bool ok = false;
    const int timeout = value(kTimeoutKey).toInt(&ok);
    if (ok && timeout >= 1 && timeout <= NetworkPortStore::kLongestTimeoutSeconds)
        saved.connectTimeoutSeconds = timeout;
    static const QRegularExpression comName(QRegularExpression::anchoredPattern(QStringLiteral("COM([1-9][0-9]?)")));
    for (const QString& key : portKeys) {
        const QRegularExpressionMatch match = comName.match(key);
        const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
        const std::optional<NetworkAddress> address =
            ParseNetworkAddress(value(kPortsGroup + QLatin1Char('/') + key).toString());
        if (number >= 1 && number <= PortMap::kHighestPort && address)
            saved.ports.insert(number, address->Text());
    }
    return saved;
}

NetworkPortStore::Saved KeptInSettings()
{
    const ProgramSettings settings;
    return Read([&](const QString& key) { return settings.Value(kGroup + QLatin1Char('/') + key); },
                settings.Keys(kGroup + QLatin1Char('/') + kPortsGroup));
}

// An earlier version's file, taken into the program's settings; once they
// hold what it held, the file itself goes aside, so that it is read once
// and what it held stays there.
NetworkPortStore::Saved TakeIn(const QString& path)
{
    QSettings earlier(path, QSettings::IniFormat);
    earlier.beginGroup(kPortsGroup);
    const QStringList keys = earlier.childKeys();
    earlier.endGroup();
    const NetworkPortStore::Saved saved = Read([&](const QString& key) { return earlier.value(key); }, keys);
    NetworkPortStore::Save(saved);
    if (!ProgramSettings().Write() || !(KeptInSettings() == saved))
        return saved;
    const QString aside = ProgramSettings::MoveAside(path, QStringLiteral("moved"));
    if (!aside.isEmpty())
        DebugOutput(QStringLiteral("network ports taken into the settings from %1 (now %2)").arg(path, aside));
    return saved;
}

}  // namespace

NetworkPortStore::Saved NetworkPortStore::Load()
{
    const QString earlier = ProgramSettings::EarlierNetworkPortsFile();
    if (!QFile::exists(earlier))
        return KeptInSettings();
    // Read as the settings file is: only a regular file of a sane size.
    if (const char* why = WhyNoSettingsFile(earlier)) {
        const QString aside = ProgramSettings::MoveAside(earlier, QStringLiteral("damaged"));
        DebugOutput(QStringLiteral("network ports not taken in from %1 (%2), moved to %3")
                        .arg(earlier, QCoreApplication::translate("ProgramSettings", why), aside));
        return KeptInSettings();
    }
    return TakeIn(earlier);
}

void NetworkPortStore::Save(const Saved& saved)
{
    QVariantMap values{{kTimeoutKey, saved.connectTimeoutSeconds}};
    for (auto it = saved.ports.cbegin(); it != saved.ports.cend(); ++it)
        values.insert(QStringLiteral("%1/COM%2").arg(kPortsGroup).arg(it.key()), it.value());
    ProgramSettings().ReplaceGroup(kGroup, values);
}

void NetworkPortStore::Apply(const Saved& saved)
{
    PortMap::Current().SetNetworkPorts(saved.ports);
    network::SetConnectTimeout(std::chrono::seconds(saved.connectTimeoutSeconds));
}
