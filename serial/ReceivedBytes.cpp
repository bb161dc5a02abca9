#include "serial/ReceivedBytes.h"

void ReceivedBytes::Append(std::uint8_t byte)
{
    const std::lock_guard guard(m_lock);
    m_bytes.push_back(byte);
}

qsizetype ReceivedBytes::Size() const
{
    const std::lock_guard guard(m_lock);
    return qsizetype(m_bytes.size());
}

QByteArray ReceivedBytes::CopyFrom(qsizetype from) const
{
    const std::lock_guard guard(m_lock);
    if (from >= qsizetype(m_bytes.size()))
        return {};
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()) + from, qsizetype(m_bytes.size()) - from);
}

bool ReceivedBytes::Contains(QByteArrayView pattern) const
{
    const std::lock_guard guard(m_lock);
    return QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())).contains(pattern);
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}
