#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class PortMap;

// One port of the port map as `korvant-cli ports` lists it.
struct ListedPort {
    QString name;     // COM<n>
    QString device;
    QString byId;
    QString usb;      // "vendor:product", empty for a device that is not USB
    QString serial;
    bool mayOpen = false;
    bool network = false;  // a network address: whether its server answers, an open tells

    QJsonObject ToJson() const;
};

// The ports of the map that are there, in COM order.
QList<ListedPort> ListPorts(const PortMap& map);

// A table for people: a line of column names, then a line a port.
QString PortTable(const QList<ListedPort>& ports);
