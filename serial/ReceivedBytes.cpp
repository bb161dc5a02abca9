#include "serial/ReceivedBytes.h"

#include <algorithm>
#include <cstring>

void ReceivedBytes::Append(std::uint8_t byte)
{
    Append(QByteArrayView(&byte, 1));
}

void ReceivedBytes::Append(QByteArrayView bytes)
{
    const std::lock_guard guard(m_lock);
    for (qsizetype done = 0; done < bytes.size();) {
        if (m_size == qsizetype(m_blocks.size()) * kBlockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize));
        const qsizetype at = m_size % kBlockSize;
        const qsizetype count = std::min(kBlockSize - at, bytes.size() - done);
        std::memcpy(m_blocks.back().get() + at, bytes.data() + done, std::size_t(count));
        m_size += count;
        done += count;
    }
}

qsizetype ReceivedBytes::Size() const
{
    const std::lock_guard guard(m_lock);
    return m_size;
}

QByteArray ReceivedBytes::CopyFrom(qsizetype from) const
{
    const std::lock_guard guard(m_lock);
    return CopyFromLocked(from);
}

QByteArray ReceivedBytes::CopyFromLocked(qsizetype from) const
{
    if (from >= m_size)
        return {};
    QByteArray copy(m_size - from, Qt::Uninitialized);
    for (qsizetype at = from; at < m_size;) {
        const QByteArrayView rest = Block(at / kBlockSize).sliced(at % kBlockSize);
        std::memcpy(copy.data() + (at - from), rest.data(), rest.size());
        at += rest.size();
    }
    return copy;
}

// The bytes held in block `index`: the whole block but for the last one.
QByteArrayView ReceivedBytes::Block(qsizetype index) const
{
    return QByteArrayView(m_blocks[index].get(), std::min(kBlockSize, m_size - index * kBlockSize));
}

bool ReceivedBytes::Contains(QByteArrayView pattern) const
{
    if (pattern.isEmpty())
        return true;  // it stands everywhere, an empty buffer included
    const std::lock_guard guard(m_lock);
    if (pattern.size() > kBlockSize)
        return CopyFromLocked(0).contains(pattern);
    // Each block on its own, then each seam between two blocks: the last
    // bytes of one and the first of the next, short of a whole pattern each.
    const qsizetype overlap = std::max<qsizetype>(0, pattern.size() - 1);
    for (qsizetype index = 0; index < qsizetype(m_blocks.size()); ++index) {
        const QByteArrayView block = Block(index);
        if (block.contains(pattern))
            return true;
        if (index + 1 < qsizetype(m_blocks.size()) && overlap > 0) {
            const QByteArrayView next = Block(index + 1);
            const QByteArray seam = block.last(overlap).toByteArray().append(next.first(std::min(overlap, next.size())));
            if (QByteArrayView(seam).contains(pattern))
                return true;
        }
    }
    return false;
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    m_blocks.clear();
    m_size = 0;
}
