/*
 * Plays the device behind a serial port on a pseudo-terminal. A thread of its own collects what
 * the program writes and passes each piece to the responder, whose answer goes back through Send.
 * The lock guards the received bytes and the responder; the descriptors are closed only after the
 * thread has ended.
 */
#include "PtyPeer.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    // Non-blocking, so that Send gets EAGAIN from a full line and can keep to its timeout.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        qFatal("no pseudo-terminal: %s", std::strerror(errno));
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    // Started last, since Collect uses the master at once.
    m_collector = std::thread(&PtyPeer::Collect, this);
}

PtyPeer::~PtyPeer()
{
    HangUp();
}

termios PtyPeer::DeviceSettings() const
{
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

bool PtyPeer::Send(const QByteArray& bytes, int timeoutMs, qsizetype* sent)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    const auto took = [&] {
        if (sent)
            *sent = done;
        return done == bytes.size();
    };
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (written > 0) {
            done += written;
            continue;
        }
        // EINTR and EAGAIN are worth another try until the time is up; other errors end the
        // sending with what was done so far.
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return took();
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return took();
        pollfd master{m_master, POLLOUT, 0};
        ::poll(&master, 1, int(std::min<qint64>(left, 20)));
    }
    return took();
}

QByteArray PtyPeer::Received() const
{
    const std::lock_guard guard(m_lock);
    return QByteArray(m_received.constData(), m_received.size());  // never shared across threads
}

bool PtyPeer::WaitForReceived(qsizetype count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (Received().size() < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

void PtyPeer::ClearReceived()
{
    const std::lock_guard guard(m_lock);
    m_received.clear();
}

void PtyPeer::SetResponder(std::function<QByteArray(const QByteArray& piece)> responder)
{
    const std::lock_guard guard(m_lock);
    m_responder = std::move(responder);
}

void PtyPeer::HangUp()
{
    // joinable() is false after the first call, so the destructor may follow an explicit HangUp.
    if (m_collector.joinable()) {
        m_stop = true;
        m_collector.join();
    }
    for (int* fd : {&m_master, &m_slave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void PtyPeer::Collect()
{
    char buffer[65536];
    while (!m_stop) {
        pollfd master{m_master, POLLIN, 0};
        if (::poll(&master, 1, 20) <= 0)
            continue;
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0)
            continue;
        // The responder is copied under the lock but called without it: one that calls Received()
        // would otherwise deadlock. Nothing is collected while it runs or its answer is being
        // sent.
        std::function<QByteArray(const QByteArray&)> responder;
        {
            const std::lock_guard guard(m_lock);
            m_received.append(buffer, count);
            responder = m_responder;
        }
        if (responder)
            Send(responder(QByteArray(buffer, count)), 1000);
    }
}
