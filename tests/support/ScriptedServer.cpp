/*
 * Serves loopback TCP connections from a thread of its own, one after another, by running the
 * test's script on each. The script uses Read, Write, Drain and Flood for its dialogue, and
 * Rfc2217Agreement makes the replies of a willing server. The waiting loops poll for at most 50 ms
 * at a time and then look at the stop flag, so the destructor can end them. SilentHost is the
 * opposite case, a listener that accepts nobody.
 */
#include "ScriptedServer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The port is left at 0 for bind, so the system picks a free one and getsockname reads it back.
// Tests that run side by side thus do not collide.
int Listener(int backlog, quint16* port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("no loopback listener: %s", strerror(errno));
    *port = ntohs(address.sin_port);
    return listener;
}

}  // namespace

ScriptedServer::ScriptedServer(Script script) : m_script(std::move(script))
{
    // The listener exists before the thread starts, so Address() is valid and clients can connect
    // as soon as the constructor returns.
    m_listener = Listener(8, &m_port);
    m_thread = std::thread(&ScriptedServer::Serve, this);
}

ScriptedServer::~ScriptedServer()
{
    // The join waits for a running script, so a script must return soon once the flag is set. The
    // listener is closed after it, as Serve still polls it until then.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

QString ScriptedServer::Address(const QString& scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
}

void ScriptedServer::Serve()
{
    while (!m_stop) {
        pollfd listener{m_listener, POLLIN, 0};
        if (::poll(&listener, 1, 20) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // The script borrows the connection, which is closed here when the script returns. Further
        // clients wait in the listener's queue meanwhile.
        m_script(*this, connection);
        ::close(connection);
    }
}

// Returns what came once the line has been quiet for 50 ms, so that a message sent in several
// parts is read whole. It also ends when the time is up, the peer closes or the server stops; the
// result may be empty.
QByteArray ScriptedServer::Read(int connection, int timeoutMs) const
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (!m_stop && clock.elapsed() < timeoutMs) {
        pollfd peer{connection, POLLIN, 0};
        if (::poll(&peer, 1, bytes.isEmpty() ? 20 : 50) <= 0) {
            if (!bytes.isEmpty())
                break;
            continue;
        }
        char buffer[4096];
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}

bool ScriptedServer::Write(int connection, const QByteArray& bytes)
{
    // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE
    // that would end the test program.
    return ::send(connection, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

void ScriptedServer::Drain(int connection) const
{
    while (!m_stop) {
        pollfd peer{connection, POLLIN, 0};
        if (::poll(&peer, 1, 20) <= 0)
            continue;
        char buffer[4096];
        if (::recv(connection, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

// Sends `bytes` over and over until `limit` is reached, the peer goes or the server stops; a limit
// of 0 or less means none. The limit is checked before each send, so the total may pass it.
ScriptedServer::Flooded ScriptedServer::Flood(int connection, const QByteArray& bytes, bool reads, qint64 limit) const
{
    Flooded flooded;
    qsizetype at = 0;  // in `bytes`, where the next send starts
    while (!m_stop && (limit <= 0 || flooded.sent < limit)) {
        // With `reads` false, input is neither awaited nor taken, so the peer's own output backs
        // up.
        pollfd peer{connection, short(POLLOUT | (reads ? POLLIN : 0)), 0};
        if (::poll(&peer, 1, 20) <= 0)
            continue;
        if (peer.revents & (POLLERR | POLLHUP))
            break;
        if (peer.revents & POLLIN) {
            char buffer[4096];
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count == 0)
                break;
            if (count > 0) {
                flooded.received += count;
                // Only the first kKeptReceived bytes are kept; after that the count is 0 and only
                // the total grows.
                flooded.firstReceived.append(
                    buffer, std::min<qsizetype>(count, Flooded::kKeptReceived - flooded.firstReceived.size()));
            }
        }
        if (!(peer.revents & POLLOUT))
            continue;
        const ssize_t count =
            ::send(connection, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (count > 0) {
            flooded.sent += count;
            // A send may take only a part. With 10 bytes, 8 of them done, a count of 2 brings `at`
            // back to 0.
            at = (at + count) % bytes.size();
        }
    }
    return flooded;
}

// Agrees to every option, WILL with DO and DO with WILL, and confirms each COM-PORT request with
// its code plus 100. `answerOf` may replace the value; a negative result keeps the one asked for.
// With 9600 in place of 38400, fffa2c0100009600fff0 is answered by fffa2c6500002580fff0.
QByteArray Rfc2217Agreement(const QByteArray& client, const std::function<int(int, QByteArray)>& answerOf)
{
    QByteArray answers;
    for (qsizetype i = 0; i + 2 < client.size(); ++i) {
        if (uchar(client[i]) != 0xff)
            continue;
        const uchar command = uchar(client[i + 1]);
        if (command == 0xfb || command == 0xfd) {
            answers += QByteArray("\xff") + char(command == 0xfb ? 0xfd : 0xfb) + client[i + 2];
            i += 2;
        } else if (command == 0xfa && uchar(client[i + 2]) == 44) {
            const qsizetype end = client.indexOf("\xff\xf0", i);
            const int code = uchar(client[i + 3]);
            QByteArray value = client.mid(i + 4, end - i - 4);
            const int replaced = answerOf ? answerOf(code, value) : -1;
            // A four-byte value is the speed and goes out high byte first, padded to eight hex
            // digits; other values take one byte.
            if (replaced >= 0)
                value = value.size() == 4 ? QByteArray::fromHex(QByteArray::number(replaced, 16).rightJustified(8, '0'))
                                          : QByteArray(1, char(replaced));
            answers += QByteArray::fromHex("fffa2c") + char(code + 100) + value + QByteArray::fromHex("fff0");
            // `end` is at the closing IAC, so this is the SE, and the loop's own step goes past
            // it.
            i = end + 1;
        }
    }
    return answers;
}

// The kernel completes the filler's connection without an accept, which takes up the queue. A
// later client then gets neither a connection nor a refusal and has to run into its own timeout.
SilentHost::SilentHost()
{
    m_listener = Listener(0, &m_port);
    // One connection fills a queue of none; nobody accepts it.
    m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

SilentHost::~SilentHost()
{
    ::close(m_filler);
    ::close(m_listener);
}

QString SilentHost::Address(const QString& scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_port);
}
