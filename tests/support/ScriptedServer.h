#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// A TCP server on loopback that plays a script against each connection it
// takes, one at a time, on a thread of its own: the servers that misbehave
// as no real one does (never answering, breaking the protocol, refusing a
// setting). The script gets the connection and returns when it is done with
// it; the connection is closed then.
class ScriptedServer {
public:
    using Script = std::function<void(ScriptedServer& server, int connection)>;

    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    quint16 Port() const { return m_port; }
    QString Address(const QString& scheme = QStringLiteral("rfc2217")) const;
    // The server is being stopped: a script that waits should end.
    bool Stopping() const { return m_stop.load(); }

    // What the peer sent within `timeoutMs` (all of it up to a pause of 50 ms),
    // empty when it closed or sent nothing.
    QByteArray Read(int connection, int timeoutMs) const;
    static bool Write(int connection, const QByteArray& bytes);
    // Reads and drops everything until the peer closes or the server stops.
    void Drain(int connection) const;

    // A peer that floods: `bytes` sent over and over, as fast as the peer
    // takes them, until `limit` bytes went (none: no limit), the peer
    // closed or the server stops. With `reads` what the peer sends is read
    // meanwhile (counted, its first kKeptReceived bytes kept); without, it
    // is never read.
    struct Flooded {
        static constexpr qsizetype kKeptReceived = 4096;
        qint64 sent = 0;
        qint64 received = 0;
        QByteArray firstReceived;
    };
    Flooded Flood(int connection, const QByteArray& bytes, bool reads, qint64 limit = 0) const;

private:
    void Serve();

    Script m_script;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The answers an RFC 2217 server that agrees to everything gives to what the
// client sent: DO/WILL for its WILL/DO, and each COM-PORT-OPTION command
// answered with its value, or with `answerOf(command, value)` when that is
// not negative.
QByteArray Rfc2217Agreement(const QByteArray& client, const std::function<int(int, QByteArray)>& answerOf = {});

// A loopback address that takes no connection and refuses none: its listen
// queue is full, so that every further attempt's SYN is dropped, as a host
// that drops every packet would. Held for the object's life.
class SilentHost {
public:
    SilentHost();
    ~SilentHost();
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    QString Address(const QString& scheme = QStringLiteral("rfc2217")) const;

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};
