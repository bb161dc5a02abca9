/*
 * Maps COM numbers to device paths or network addresses. A found map is rebuilt by Refresh, which
 * lists /dev, orders the names and numbers them around the network ports; an exact map is filled
 * once from paths or settings, and Refresh leaves it alone. Lookups go through DevicePath, which
 * asks m_paths first and m_network second, and Exists then checks what the path leads to.
 */
#include "serial/PortMap.h"

#include "serial/NetworkAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// A file that cannot be opened reads as empty: HasUart takes that for no UART, HasTerminalDriver
// for a missing table.
QString ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

// The legacy ttyS ports exist whether or not a UART is there; the kernel
// reports the type of UART it found, 0 when none.
bool HasUart(const QString& name)
{
    return ReadSmallFile(QStringLiteral("/sys/class/tty/%1/type").arg(name)).trimmed().toInt() != 0;
}

// The number of a device name as a key that sorts in numeric order however
// many digits it has: the count of its digits without leading zeros, then
// those digits.
std::pair<qsizetype, QString> NumberKey(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.sliced(1);
    return {digits.size(), digits.toString()};
}

}  // namespace

bool ParsePortEntry(const QString& entry, int* number, QString* path)
{
    // At most nine digits, so the number always fits an int; COM0 and leading zeros do not match.
    // The outputs are left untouched on failure.
    static const QRegularExpression form(QStringLiteral("^COM([1-9][0-9]{0,8})=(.+)$"));
    const QRegularExpressionMatch match = form.match(entry.trimmed());
    if (!match.hasMatch())
        return false;
    *number = match.captured(1).toInt();
    *path = match.captured(2);
    return true;
}

QStringList OrderSerialDevices(const QStringList& names, const std::function<bool(const QString&)>& hasUart)
{
    QStringList ordered;
    for (const QString& prefix : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")}) {
        // Anchored at the very end: "$" would also let a name end in a line feed.
        const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("%1([0-9]+)").arg(prefix)));
        QList<std::pair<std::pair<qsizetype, QString>, QString>> group;
        for (const QString& name : names) {
            const QRegularExpressionMatch match = form.match(name);
            // `hasUart` is asked for ttyS names only, as it reads a file for each in the found
            // map.
            if (match.hasMatch() && (prefix != QLatin1String("ttyS") || hasUart(name)))
                group.append({NumberKey(match.capturedView(1)), name});
        }
        // Equal numbers, such as ttyUSB1 and ttyUSB01, fall back to the order of the names.
        std::sort(group.begin(), group.end());
        for (const auto& entry : group)
            ordered << entry.second;
    }
    return ordered;
}

bool IsTerminalDevice(unsigned major, unsigned minor, const QString& driversTable)
{
    // Anchored on the last fields, because the columns before them vary. "serial /dev/ttyS 4
    // 64-111 serial" gives major 4 and minors 64 to 111; a lone minor is a range of one.
    static const QRegularExpression line(QStringLiteral("^\\S.*\\s(\\d+)\\s+(\\d+)(?:-(\\d+))?\\s+\\S+\\s*$"));
    for (const QString& text : driversTable.split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        const unsigned first = match.captured(2).toUInt();
        const unsigned last = match.captured(3).isEmpty() ? first : match.captured(3).toUInt();
        if (match.captured(1).toUInt() == major && minor >= first && minor <= last)
            return true;
    }
    return false;
}

bool HasTerminalDriver(unsigned major, unsigned minor)
{
    const QString drivers = ReadSmallFile(QStringLiteral("/proc/tty/drivers"));
    return drivers.isEmpty() || IsTerminalDevice(major, minor, drivers);
}

PortMap::PortMap()
{
    Refresh();
}

PortMap PortMap::FromPaths(const QStringList& paths)
{
    PortMap map{Exact{}};
    for (qsizetype i = 0; i < paths.size(); ++i)
        map.m_paths.insert(int(i + 1), paths[i]);
    return map;
}

// Options come after the environment, so for the same number the option wins. If entries are given
// but none is valid, the map is still exact, only empty. `rejected` may be null.
PortMap PortMap::FromSettings(const QString& environment, const QStringList& options, QStringList* rejected)
{
    QStringList entries = environment.split(u';', Qt::SkipEmptyParts);
    entries += options;
    if (entries.isEmpty())
        return PortMap();
    PortMap map{Exact{}};
    for (const QString& entry : entries) {
        int number = 0;
        QString path;
        if (ParsePortEntry(entry, &number, &path))
            map.m_paths.insert(number, path);
        else if (rejected)
            rejected->append(entry);
    }
    return map;
}

void PortMap::Refresh()
{
    if (m_exact)
        return;
    // This also forgets paths set through SetDevicePath.
    m_paths.clear();
    const QStringList names = QDir(QStringLiteral("/dev")).entryList(QDir::System | QDir::NoDotAndDotDot);
    int number = 1;
    for (const QString& name : OrderSerialDevices(names, HasUart)) {
        // Steps over numbers held by network ports: with COM2 taken, ttyUSB0 becomes COM1 and
        // ttyUSB1 becomes COM3.
        while (m_network.contains(number))
            ++number;
        if (number > kHighestPort)
            break;
        m_paths.insert(number++, QStringLiteral("/dev/") + name);
    }
}

void PortMap::SetNetworkPorts(const QMap<int, QString>& ports)
{
    // Stored before Refresh, which numbers the devices around it.
    m_network = ports;
    Refresh();
}

QString PortMap::DevicePath(int number) const
{
    const auto exact = m_paths.constFind(number);
    return exact != m_paths.cend() ? *exact : m_network.value(number);
}

bool PortMap::IsNetworkPort(int number) const
{
    return LooksLikeNetworkAddress(DevicePath(number));
}

bool PortMap::Exists(int number) const
{
    const QString path = DevicePath(number);
    if (LooksLikeNetworkAddress(path))
        return ParseNetworkAddress(path).has_value();
    struct stat info {};
    // stat follows symbolic links, so a link to a terminal device counts as one.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode) &&
           HasTerminalDriver(major(info.st_rdev), minor(info.st_rdev));
}

PortMap& PortMap::Current()
{
    // Built on the first call, which therefore scans /dev.
    static PortMap map;
    return map;
}
