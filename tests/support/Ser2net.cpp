/*
 * Runs the ser2net program as a child process in front of the given serial devices and says at
 * which loopback addresses they are reached. The constructor picks two ports a device, writes the
 * YAML configuration naming them and calls Start(), which polls the kernel's socket tables through
 * Listening() until each port is listened on. In m_ports the even positions speak RFC 2217 and the
 * odd ones raw TCP; the configuration and the address methods rely on that order. The
 * configuration stays on disk, so Start() after Kill() uses the same ports.
 */
#include "Ser2net.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kStartPatienceMs = 10'000;

// A socket bound to a loopback port the system chose, which it holds until closed.
int BoundProbe(quint16* port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    *port = 0;
    // The port left at zero in the address makes the system choose one, which getsockname() then
    // reads back. When either call fails, *port stays 0.
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        *port = ntohs(address.sin_port);
    return probe;
}

}  // namespace

quint16 FreeTcpPort()
{
    quint16 port = 0;
    ::close(BoundProbe(&port));
    return port;
}

bool Listening(quint16 port)
{
    // Lines of "sl local_address rem_address st ...": the port in hex, state 0A.
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // A socket listening on IPv6 is found in tcp6 alone, so both tables are read; one that cannot
    // be opened is passed over.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The colon in `local` ties the match to the whole port: 8080 is sought as ":1F90" at
            // the end of the local address.
            if (fields.size() > 3 && fields[1].endsWith(local) && fields[3] == "0A")
                return true;
        }
    }
    return false;
}

Ser2net::Ser2net(const QStringList& devices, bool charDelay) : m_devices(devices)
{
    // Taken all at once, so that no two are the same.
    QList<int> held;
    for (qsizetype i = 0; i < 2 * devices.size(); ++i) {
        quint16 port = 0;
        held << BoundProbe(&port);
        m_ports << port;
    }
    // The probes must be closed before ser2net starts, as it binds the same ports itself.
    for (int probe : held)
        ::close(probe);

    QByteArray configuration = "%YAML 1.1\n---\n";
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QByteArray device = QFile::encodeName(devices[i]);
        // Device 1 gets "port2" for RFC 2217 and "port3" for raw TCP, the positions its ports have
        // in m_ports.
        for (int raw = 0; raw < 2; ++raw) {
            configuration += "connection: &port" + QByteArray::number(2 * i + raw) + "\n";
            configuration += QByteArray("    accepter: ") + (raw ? "tcp" : "telnet(rfc2217),tcp") + ",127.0.0.1," +
                             QByteArray::number(m_ports[2 * i + raw]) + "\n";
            configuration += "    connector: serialdev," + device + ",9600n81,local\n";
            if (!charDelay)
                configuration += "    options:\n      chardelay: false\n";
        }
    }
    QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
    if (file.open(QIODevice::WriteOnly))
        file.write(configuration);
    file.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // A test that dies takes its server with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    if (!Start())
        qWarning("ser2net did not start: %s", qPrintable(m_process.errorString()));
}

Ser2net::~Ser2net()
{
    Kill();
}

bool Ser2net::Start()
{
    if (Running())
        return true;
    m_process.start(QStringLiteral("ser2net"), {QStringLiteral("-n"), QStringLiteral("-c"),
                                                m_dir.filePath(QStringLiteral("ser2net.yaml"))});
    if (!m_process.waitForStarted(kStartPatienceMs))
        return false;
    const QDeadlineTimer patience(kStartPatienceMs);
    // A server that exits early, over a bad configuration say, ends the wait at once instead of
    // using up the patience.
    while (!patience.hasExpired() && Running()) {
        if (std::all_of(m_ports.cbegin(), m_ports.cend(), Listening))
            return true;
        QThread::msleep(10);
    }
    return false;
}

void Ser2net::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting here lets a Start() right after Kill() see the process gone and begin a new one.
    m_process.waitForFinished(kStartPatienceMs);
}

QString Ser2net::Rfc2217Address(int index) const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_ports.value(2 * index));
}

QString Ser2net::RawAddress(int index) const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_ports.value(2 * index + 1));
}
