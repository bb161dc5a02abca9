#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// ser2net, the real serial-to-network server, in front of pseudo-terminals:
// for each device an RFC 2217 port and a raw TCP port on loopback, on free
// ports, from a configuration this object writes. Started at once; Start()
// again after Kill() brings it back on the same ports. Stopped by pid.
// `charDelay` false: what the device sends goes out at once, not after
// ser2net's wait of two characters' time (at least a millisecond).
class Ser2net {
public:
    explicit Ser2net(const QStringList& devices, bool charDelay = true);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    // Starts it and waits until every port takes connections; false when it
    // did not come up.
    bool Start();
    // Kills it at once (SIGKILL), as a server that crashes or loses power.
    void Kill();
    bool Running() const { return m_process.state() == QProcess::Running; }

    // "rfc2217://127.0.0.1:PORT" and "tcp://127.0.0.1:PORT" of device `index`.
    QString Rfc2217Address(int index) const;
    QString RawAddress(int index) const;
    quint16 Rfc2217Port(int index) const { return m_ports.value(2 * index); }

private:
    QTemporaryDir m_dir;
    QStringList m_devices;
    QList<quint16> m_ports;
    QProcess m_process;
};

// A loopback port nobody listens on, for the moment.
quint16 FreeTcpPort();
// Whether something listens on the loopback port (read from /proc/net).
bool Listening(quint16 port);
