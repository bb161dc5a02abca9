#pragma once

#include <QMap>
#include <QString>

// The network ports the user keeps, with the time limit of their opens,
// between runs of the window: the group "networkPorts" of the program's
// settings (ProgramSettings). The file of their own that earlier versions
// kept them in is taken in once and then moved aside.
class NetworkPortStore {
public:
    struct Saved {
        QMap<int, QString> ports;  // COM number (1 to PortMap::kHighestPort) to its address
        int connectTimeoutSeconds = 5;

        bool operator==(const Saved&) const = default;
    };

    static constexpr int kLongestTimeoutSeconds = 120;

    // What was kept; an entry that is not a COM number of the lists with a
    // network address, or a time limit out of range, is passed over.
    static Saved Load();
    static void Save(const Saved& saved);
    // Puts them in force: in the port map and as the connect time limit.
    static void Apply(const Saved& saved);
};
