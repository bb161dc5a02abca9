#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <termios.h>

// The other end of a real pseudo-terminal: the program opens the slave
// device, the test reads and writes the master side. The peer keeps a raw
// slave descriptor of its own, so the program closing its side is no
// hang-up; HangUp closes the master and both of its own ends, as an
// unplugged converter does.
class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    QString SlavePath() const { return m_slavePath; }
    // The line settings the device holds now.
    termios DeviceSettings() const;

    // Writes all bytes to the line; false when the line did not take them
    // within `timeoutMs` (nobody reads the other side). `sent` gets how many
    // it took.
    bool Send(const QByteArray& bytes, int timeoutMs = 60'000, qsizetype* sent = nullptr);
    // Everything received from the program so far (collected on a thread of its own).
    QByteArray Received() const;
    // Waits until at least `count` bytes have been received or `timeoutMs` has passed.
    bool WaitForReceived(qsizetype count, int timeoutMs) const;
    void ClearReceived();
    void HangUp();
    // Answers what arrives: called on the collecting thread with each new
    // piece; what it returns goes back on the line.
    void SetResponder(std::function<QByteArray(const QByteArray& piece)> responder);

private:
    void Collect();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QByteArray m_received;
    std::function<QByteArray(const QByteArray&)> m_responder;
    std::thread m_collector;
};
