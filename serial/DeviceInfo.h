#pragma once

#include <QString>

// What can be told of a serial device beyond its path: the stable name udev
// gives it under /dev/serial/by-id, and for a USB converter its vendor and
// product ids, maker, product name and serial number (from sysfs). Each is
// empty when the device has none (an on-board UART, a pseudo-terminal).
struct SerialDeviceInfo {
    QString path;      // as given
    QString realPath;  // links resolved
    QString byId;      // the /dev/serial/by-id link to it
    QString vendorId;  // four hexadecimal digits, as the device reports them
    QString productId;
    QString manufacturer;
    QString product;
    QString serial;

    bool IsUsb() const { return !vendorId.isEmpty(); }
    // One line for people: the path, and what is known of the device.
    QString Description() const;
};

// `devRoot` and `sysRoot` stand for /dev and /sys (tests give trees of their own).
SerialDeviceInfo DescribeSerialDevice(const QString& path, const QString& devRoot = QStringLiteral("/dev"),
                                      const QString& sysRoot = QStringLiteral("/sys"));

// Whether this user may open the device for reading and writing.
bool MayOpen(const QString& path);

// Where a device that went away is now, once it is back: a USB converter
// with a serial number wherever a converter with that number is (it may come
// back under another name), otherwise the device its /dev/serial/by-id name
// leads to, otherwise the same path. Empty while it is not back. A different
// converter plugged in at the old path is not taken for it.
QString FindReturnedDevice(const SerialDeviceInfo& lost, const QString& devRoot = QStringLiteral("/dev"),
                           const QString& sysRoot = QStringLiteral("/sys"));
