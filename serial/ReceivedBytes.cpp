#include "serial/ReceivedBytes.h"

void ReceivedBytes::Append(std::uint8_t byte)
{
    const std::lock_guard guard(m_lock);
    m_bytes.append(static_cast<char>(byte));
}

qsizetype ReceivedBytes::Size() const
{
    const std::lock_guard guard(m_lock);
    return m_bytes.size();
}

QByteArray ReceivedBytes::CopyFrom(qsizetype from) const
{
    const std::lock_guard guard(m_lock);
    // A deep copy: a shared one would make the reader thread's next append copy
    // the whole buffer under the lock.
    if (from >= m_bytes.size())
        return {};
    return QByteArray(m_bytes.constData() + from, m_bytes.size() - from);
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    m_bytes.clear();
}
