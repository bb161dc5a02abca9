/*
 * Lists the ports of the port map and presents them as JSON objects or as a text table. ListPorts
 * gathers what is known of each device into ListedPort values; ToJson and PortTable only format
 * these and ask the system nothing more.
 */
#include "cli/PortListing.h"

#include "cli/TextTable.h"

#include "serial/DeviceInfo.h"
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PortListing)
};

} // namespace

QJsonObject ListedPort::ToJson() const
{
    // Unknown texts stay empty strings here, while the table shows a dash for them.
    return {{QStringLiteral("port"), name},     {QStringLiteral("device"), device},
            {QStringLiteral("by_id"), byId},    {QStringLiteral("usb"), usb},
            {QStringLiteral("serial"), serial}, {QStringLiteral("may_open"), mayOpen},
            {QStringLiteral("network"), network}};
}

QList<ListedPort> ListPorts(const PortMap& map)
{
    QList<ListedPort> ports;
    // Going through the numbers upwards is what gives the COM order; kHighestPort itself is
    // included.
    for (int number = 1; number <= PortMap::kHighestPort; ++number) {
        if (!map.Exists(number))
            continue;
        const QString device = map.DevicePath(number);
        const SerialDeviceInfo info = DescribeSerialDevice(device);
        ListedPort port;
        port.name = QStringLiteral("COM%1").arg(number);
        port.device = device;
        port.byId = info.byId;
        // Vendor and product are joined as "1234:5678"; for any other device `usb` stays empty,
        // which the table relies on.
        if (info.IsUsb())
            port.usb = QStringLiteral("%1:%2").arg(info.vendorId, info.productId);
        port.serial = info.serial;
        port.network = map.IsNetworkPort(number);
        // A network port counts as openable without asking MayOpen, since its address is not a
        // device file with permissions.
        port.mayOpen = port.network || MayOpen(device);
        ports << port;
    }
    return ports;
}

QString PortTable(const QList<ListedPort>& ports)
{
    // The column names are the first row, so with no ports the table still has its heading. Each
    // row below must keep the same six columns in this order.
    QList<QStringList> rows{{Words::tr("埠"), Words::tr("裝置"), QStringLiteral("USB"), Words::tr("序號"),
                             Words::tr("可開啟"), QStringLiteral("by-id")}};
    for (const ListedPort& port : ports)
        rows << QStringList{port.name,
                            port.device,
                            port.usb.isEmpty() ? QStringLiteral("-") : port.usb,
                            port.serial.isEmpty() ? QStringLiteral("-") : port.serial,
                            port.network   ? Words::tr("網路")
                            : port.mayOpen ? Words::tr("是")
                                           : Words::tr("否（沒有權限）"),
                            port.byId.isEmpty() ? QStringLiteral("-") : port.byId};
    return TextTable(rows);
}
