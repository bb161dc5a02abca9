#include "serial/ReceivedBytes.h"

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

QByteArray ReceivedBytes::Copy(qint64 from, qint64 to) const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.Copy(from, to);
}

ReceivedBytes::Fresh ReceivedBytes::FreshFrom(qint64 from, qint64 seen) const
{
    Fresh fresh;
    const std::lock_guard guard(m_lock);
    fresh.at = std::max(m_emptiedAt > seen ? m_emptiedAt : from, m_bytes.Begin());
    fresh.bytes = m_bytes.Copy(fresh.at, std::numeric_limits<qint64>::max(), &fresh.arrivals);
    fresh.emptiedAt = m_emptiedAt;
    return fresh;
}

bool ReceivedBytes::Contains(QByteArrayView pattern) const
{
    if (pattern.isEmpty())
        return true;  // it stands everywhere, an empty buffer included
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
    m_bytes.DropBefore(position);
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    m_bytes.Clear();
    m_emptiedAt = m_bytes.End();
}
