#pragma once

#include <QString>

#include <optional>

class PortMap;

// A port the command runs on: its name for the user (the COM name, or the
// device's file name) and its device.
struct PortTarget {
    QString name;
    QString device;
};

// A --port as given: "COM<n>" through the port map, or a device path (it
// holds a "/"). Nothing, with the reason, for a COM name the map does not
// have or a text that is neither.
std::optional<PortTarget> ResolvePort(const QString& given, const PortMap& map, QString* error);
