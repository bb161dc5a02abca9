/*
 * Puts one mutex around a position-addressed byte store, so that one thread can append while
 * others copy, search, drop and empty. Each public member that touches the state takes the lock
 * once, and the private helpers expect it to be held already. Whatever can make room measures it
 * before and after the change, and the waker runs only when it went from none to some.
 */
#include "serial/ReceivedBytes.h"

#include <algorithm>
#include <chrono>

qint64 ReceivedBytes::Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ReceivedBytes::ReceivedBytes(qsizetype blockSize) : m_bytes(blockSize)
{
}

void ReceivedBytes::Append(QByteArrayView bytes, qint64 arrivalMsecs)
{
    const std::lock_guard guard(m_lock);
    m_bytes.Append(bytes, arrivalMsecs);
}

qint64 ReceivedBytes::Begin() const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.Begin();
}

qint64 ReceivedBytes::End() const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.End();
}

qsizetype ReceivedBytes::Size() const
{
    const std::lock_guard guard(m_lock);
    return qsizetype(m_bytes.Size());
}

qint64 ReceivedBytes::EmptiedAt() const
{
    const std::lock_guard guard(m_lock);
    return m_emptiedAt;
}

QByteArray ReceivedBytes::CopyFrom(qint64 from, std::vector<Arrival>* arrivals) const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.Copy(from, std::numeric_limits<qint64>::max(), arrivals);
}

QByteArray ReceivedBytes::Copy(qint64 from, qint64 to, std::vector<Arrival>* arrivals) const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.Copy(from, to, arrivals);
}

ReceivedBytes::Fresh ReceivedBytes::FreshFrom(qint64 from, qint64 seen) const
{
    Fresh fresh;
    const std::lock_guard guard(m_lock);
    // An emptying later than `seen` overrides `from`: with from 60, seen 40 and an emptying at
    // 100, the copy starts at 100. The default `seen` is the largest qint64, so then `from` always
    // stands. Begin still wins when bytes were dropped past either.
    fresh.at = std::max(m_emptiedAt > seen ? m_emptiedAt : from, m_bytes.Begin());
    fresh.bytes = m_bytes.Copy(fresh.at, std::numeric_limits<qint64>::max(), &fresh.arrivals);
    fresh.emptiedAt = m_emptiedAt;
    return fresh;
}

bool ReceivedBytes::Contains(QByteArrayView pattern) const
{
    if (pattern.isEmpty())
        return true;  // it stands everywhere, an empty buffer included
    // Called without the lock, since Find takes it and a std::mutex cannot be locked twice by one
    // thread.
    return Find(pattern, 0) >= 0;
}

qint64 ReceivedBytes::Find(QByteArrayView pattern, qint64 from) const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.Find(pattern, from);
}

void ReceivedBytes::DropBefore(qint64 position)
{
    const std::lock_guard guard(m_lock);
    // Must be read before the drop: afterwards nothing tells whether a reader was waiting.
    const qsizetype room = RoomHeld();
    m_bytes.DropBefore(position);
    WakeIfRoomFrom(room);
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    const qsizetype room = RoomHeld();
    m_bytes.Clear();
    // Emptying leaves End where it was, so this is the position the next byte will take.
    m_emptiedAt = m_bytes.End();
    WakeIfRoomFrom(room);
}

void ReceivedBytes::SetLimit(qsizetype bytes)
{
    const std::lock_guard guard(m_lock);
    const qsizetype room = RoomHeld();
    m_limit = std::max<qsizetype>(0, bytes);
    WakeIfRoomFrom(room);
}

qsizetype ReceivedBytes::Room() const
{
    const std::lock_guard guard(m_lock);
    return RoomHeld();
}

void ReceivedBytes::SetRoomWaker(std::function<void()> waker)
{
    const std::lock_guard guard(m_lock);
    m_roomWaker = std::move(waker);
}

qsizetype ReceivedBytes::RoomHeld() const
{
    if (m_limit == 0)
        return std::numeric_limits<qsizetype>::max();
    // An Append may overshoot the limit: 130 bytes held under a limit of 100 give 0, not -30.
    return qsizetype(std::max<qint64>(0, m_limit - m_bytes.Size()));
}

// Only a buffer that had no room has a reader waiting for some.
void ReceivedBytes::WakeIfRoomFrom(qsizetype roomBefore)
{
    if (roomBefore == 0 && RoomHeld() > 0 && m_roomWaker)
        m_roomWaker();
}
