#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class PortMap;

// A port the command runs on: its name for the user (the COM name, or the
// device's file name) and its device.
struct PortTarget {
    QString name;
    QString device;
};

// The number of a COM name, "COM<n>" with n from 1 and no leading zero, in
// any case ("com1" is COM1, as Windows takes it); nothing for another text.
std::optional<int> ComNumber(const QString& given);

// A --port as given: a COM name through the port map; a device path (it
// holds a "/"), taken exactly as given; a network address, named HOST:PORT;
// or COM<n>= either, named COM<n>. Nothing, with the reason, for a COM name
// the map does not have or a text that is none of these.
std::optional<PortTarget> ResolvePort(const QString& given, const PortMap& map, QString* error);

// The first two targets whose devices are one (the same device numbers,
// reached through a COM name, another path or a link; the same network
// address); nothing when each is a device of its own or cannot be looked at.
std::optional<std::pair<std::size_t, std::size_t>> SameDevice(const std::vector<PortTarget>& targets);
