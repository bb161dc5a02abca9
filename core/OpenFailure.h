#pragma once

#include "core/PortSettings.h"
#include "serial/ProtocolBreak.h"

#include <QList>
#include <QStringList>
#include <QString>

enum class OpenFailureKind {
    NoPermission,
    HeldByOther,
    Missing,
    NotATerminal,
    SettingsRefused,
    Other,
    // A network port (see NetworkFailure.h).
    BadAddress,
    HostNotFound,
    ConnectionRefused,
    NoAnswer,
    NotRfc2217,
    ConnectionDropped,
    Cancelled,
};

// A process that has the device open.
struct DeviceHolder {
    qint64 pid = 0;
    QString name;  // its command name; empty when it could not be read
};

// Why a serial device did not open, in words for the user.
struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::Other;
    int error = 0;                // the errno
    QString device;               // the device path as given
    QString group;                // NoPermission: the group that owns the device, if found
    QList<DeviceHolder> holders;  // HeldByOther: the processes seen holding it, by pid; may be empty
    unsigned fileType = 0;        // NotATerminal: what the path leads to (its S_IFMT bits); 0 when unknown
    QStringList settings;         // SettingsRefused: the settings the device did not keep, in words
    ProtocolBreak problem;        // NotRfc2217: how the server broke the protocol, when it did
    QString reason;               // one line: what went wrong
    QString remedy;               // what the user can do; empty when nothing specific can be said
};

// `error` is the errno of the failed open, EBUSY from taking the device
// exclusively, or ENOTTY for a path that is no terminal; `device` is the path
// that was opened. For a network address, `error` is what CSerialPortBase
// gives for it (see DescribeNetworkFailure), and `problem` how its server
// broke the protocol. Looks up the device's group, its holders or what it is as
// the kind of failure calls for; a descriptor of the failed attempt still
// open would make this process one of the holders.
OpenFailure DescribeOpenFailure(int error, const QString& device, const ProtocolBreak& problem = {});

// The device opened but did not keep the `refused` settings (LineSetting
// bits) of `settings`.
OpenFailure DescribeRefusedSettings(const QString& device, const PortSettings& settings, unsigned refused);

// The settings of `settings` that `bits` (LineSetting bits) name, in the
// words of the port lists: "鮑率 9600", ..., and "DTR", "RTS".
QStringList LineSettingWords(const PortSettings& settings, unsigned bits);

// Fills in the reason and remedy from the other fields of `failure`. `user`
// is the login name the remedy's group command names; when it is empty the
// command names $USER.
OpenFailure WordOpenFailure(OpenFailure failure, const QString& user);

// The processes, in pid order, with an open descriptor on the same device
// (same st_rdev) as `device`: found in procRoot/<pid>/fd/*, named from
// procRoot/<pid>/comm. Processes whose descriptors cannot be read (other
// users', ended ones) are passed over; a path that is no device has no holders.
// A process that has a pseudo-terminal's master side open (its fdinfo names
// the terminal's index) is the other side of the line, not a holder, also
// when it keeps the device open as well.
QList<DeviceHolder> FindDeviceHolders(const QString& device, const QString& procRoot = QStringLiteral("/proc"));
