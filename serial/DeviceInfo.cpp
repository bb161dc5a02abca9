/*
 * Identifies a serial device from the file system and finds it again after it went away.
 * DescribeSerialDevice resolves the path, looks for a by-id link to the same node and climbs the
 * sysfs tree to the USB attributes. FindReturnedDevice describes candidates the same way and
 * compares them with the saved description, which therefore has to be made while the device is
 * still present.
 */
#include "serial/DeviceInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(DeviceInfo)
};

// A missing or unreadable attribute gives the same empty string as a blank one, so callers test
// only for emptiness.
QString ReadAttribute(const QString& folder, const char* name)
{
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Attributes are one short line; a device may report anything in them.
    return QString::fromUtf8(file.read(256)).trimmed().replace(u'\n', u' ');
}

}  // namespace

SerialDeviceInfo DescribeSerialDevice(const QString& path, const QString& devRoot, const QString& sysRoot)
{
    SerialDeviceInfo info;
    info.path = path;
    info.realPath = QFileInfo(path).canonicalFilePath();
    if (info.realPath.isEmpty())
        return info;  // not there

    const QDir byId(devRoot + QStringLiteral("/serial/by-id"));
    // QDir::System is needed because links to device nodes are not regular files. With several
    // links to one device, the first by name wins.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == info.realPath) {
            info.byId = link.absoluteFilePath();
            break;
        }
    }

    // The tty's device is the USB interface's port; the USB device, with its
    // ids and names, is a few folders up.
    const QString name = QFileInfo(info.realPath).fileName();
    QString folder = QFileInfo(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device")).canonicalFilePath();
    // For ttyUSB0 the climb typically goes from the port's folder to the interface (1-1:1.0) to
    // the device (1-1), where idVendor is found at up = 2. The limit of six ends the search for a
    // device that is not USB.
    for (int up = 0; up < 6 && !folder.isEmpty() && folder != sysRoot; ++up) {
        const QString vendor = ReadAttribute(folder, "idVendor");
        if (!vendor.isEmpty()) {
            info.vendorId = vendor;
            info.productId = ReadAttribute(folder, "idProduct");
            info.manufacturer = ReadAttribute(folder, "manufacturer");
            info.product = ReadAttribute(folder, "product");
            info.serial = ReadAttribute(folder, "serial");
            break;
        }
        folder = QFileInfo(folder).path();
    }
    return info;
}

QString SerialDeviceInfo::Description() const
{
    QStringList parts{path};
    if (IsUsb()) {
        QStringList usb{QStringLiteral("USB %1:%2").arg(vendorId, productId)};
        for (const QString& part : {manufacturer, product})
            if (!part.isEmpty())
                usb << part;
        if (!serial.isEmpty())
            usb << Words::tr("序號 %1").arg(serial);
        parts << usb.join(u' ');
    }
    if (!byId.isEmpty())
        parts << byId;
    return parts.join(Words::tr("，"));
}

namespace {

// stat follows links, so a by-id link counts as the device it leads to.
bool IsCharacterDevice(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

QString FindReturnedDevice(const SerialDeviceInfo& lost, const QString& devRoot, const QString& sysRoot)
{
    if (!lost.serial.isEmpty()) {
        // The old path is tried first, so a converter that came back under its old name keeps it.
        QStringList candidates{lost.path};
        for (const QString& name : QDir(devRoot).entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}, QDir::System))
            candidates << devRoot + u'/' + name;
        for (const QString& candidate : candidates) {
            const SerialDeviceInfo info = DescribeSerialDevice(candidate, devRoot, sysRoot);
            // An absent candidate has an empty serial and cannot match. The ids are compared too,
            // since another model may carry the same serial number.
            if (info.serial == lost.serial && info.vendorId == lost.vendorId && info.productId == lost.productId &&
                IsCharacterDevice(candidate))
                return candidate;
        }
        // No fallback to the path here: whatever sits there has failed the comparison.
        return {};
    }
    if (!lost.byId.isEmpty())
        return IsCharacterDevice(lost.byId) ? lost.byId : QString();
    return IsCharacterDevice(lost.path) ? lost.path : QString();
}

bool MayOpen(const QString& path)
{
    // Checks permissions only, for the real user ID; a port that passes may still be held by
    // another program.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}
