#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Which device each "COM%d" name stands for. Either given exactly (the
// KORVANT_PORTS environment variable, "COM3=/dev/ttyUSB0;COM12=/dev/pts/5",
// and the repeatable option --port COM3=/dev/ttyUSB0), in which case nothing
// else is listed, or found: the serial devices present, numbered COM1, COM2,
// ... in a stable order (USB converters, then ACM devices, then on-board
// UARTs that have hardware behind them), at most COM1 to COM20.
//
// A device may also be a network address ("COM5=rfc2217://10.0.0.7:4001",
// see NetworkAddress). The network ports the user keeps (the window's list)
// come on top: in a found map they hold their numbers and the devices found
// are numbered around them; in an exact map they take the numbers the
// environment and the options leave free.
class PortMap {
public:
    static constexpr int kHighestPort = 20;

    // A found map, scanned now and on every Refresh.
    PortMap();
    // An exact map of the given device paths, taken as they are: COM1 is the
    // first, COM2 the second, ...
    static PortMap FromPaths(const QStringList& paths);
    // The map the settings give: exact when `environment` or `options` name
    // ports, found otherwise. Entries that are not "COM<n>=<path>" with n >= 1
    // are left out and added to `rejected`.
    static PortMap FromSettings(const QString& environment, const QStringList& options, QStringList* rejected);

    bool IsExact() const { return m_exact; }
    // Scans the devices again when the map is found; an exact map stays.
    void Refresh();
    // The device of COM<number>, or an empty text when it names none.
    QString DevicePath(int number) const;
    // COM<number> stands for `path` from now on (a device that came back
    // under another name); a found map's next Refresh numbers afresh.
    void SetDevicePath(int number, const QString& path) { m_paths.insert(number, path); }
    // The device of COM<number> is present and is a terminal, or it is a
    // valid network address (whether its server answers, an open tells).
    bool Exists(int number) const;
    // COM<number> stands for a network address.
    bool IsNetworkPort(int number) const;

    // The network ports kept by the user, by COM number, from now on.
    void SetNetworkPorts(const QMap<int, QString>& ports);
    const QMap<int, QString>& NetworkPorts() const { return m_network; }

    // The map the program uses.
    static PortMap& Current();

private:
    struct Exact {};
    explicit PortMap(Exact) : m_exact(true) {}

    bool m_exact = false;
    QMap<int, QString> m_paths;
    QMap<int, QString> m_network;
};

// Parses one "COM<n>=<path>" entry; false when it is not one.
bool ParsePortEntry(const QString& entry, int* number, QString* path);

// The serial device names of /dev (without the folder) in COM order:
// ttyUSB*, then ttyACM*, then the ttyS* for which `hasUart` is true, each
// group in numeric order. Other names are left out.
QStringList OrderSerialDevices(const QStringList& names, const std::function<bool(const QString&)>& hasUart);

// Whether the device numbers belong to a terminal driver of the table in
// /proc/tty/drivers form ("name /dev/path major minor-range type" lines).
bool IsTerminalDevice(unsigned major, unsigned minor, const QString& driversTable);

// Whether the device numbers belong to a terminal driver of this system
// (/proc/tty/drivers); without the table every device is taken for one.
bool HasTerminalDriver(unsigned major, unsigned minor);
