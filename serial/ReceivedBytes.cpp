/*
 * Holds a growing run of bytes in fixed-size blocks together with the times they arrived, and lets
 * it be copied, searched and trimmed from the front. Block i starts at position m_firstBlockAt + i
 * * kBlockSize, and dropping bytes raises m_begin without renumbering the rest. Public methods
 * that touch the data take the lock, which is not recursive, so CopyFromLocked and Block expect
 * the caller to hold it already. Clear restarts positions at 0, so a position saved earlier no
 * longer fits.
 */
#include "serial/ReceivedBytes.h"

#include <algorithm>
#include <cstring>

qint64 ReceivedBytes::Now()
{
    using namespace std::chrono;
    // The wall clock can be set back, so later runs may carry earlier times; Append compares for
    // difference, not for order.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void ReceivedBytes::Append(QByteArrayView bytes, qint64 arrivalMsecs)
{
    if (bytes.isEmpty())
        return;
    const std::lock_guard guard(m_lock);
    // m_end is still the position of the run's first byte here; the copying below moves it.
    if (m_arrivals.empty() || m_arrivals.back().msecs != arrivalMsecs)
        m_arrivals.push_back({m_end, arrivalMsecs});
    for (qsizetype done = 0; done < bytes.size();) {
        // True when the last block is full, and also when there is no block at all, because
        // m_firstBlockAt then equals m_end. The new block is left uninitialised, since nothing
        // past m_end is read.
        if (m_end == m_firstBlockAt + qint64(m_blocks.size()) * kBlockSize)
            m_blocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize));
        const qsizetype at = qsizetype((m_end - m_firstBlockAt) % kBlockSize);
        // With 1048570 bytes in the first block, a run of 10 puts 6 there and the other 4 into a
        // new block.
        const qsizetype count = std::min(kBlockSize - at, bytes.size() - done);
        std::memcpy(m_blocks.back().get() + at, bytes.data() + done, std::size_t(count));
        m_end += count;
        done += count;
    }
}

qint64 ReceivedBytes::Begin() const
{
    const std::lock_guard guard(m_lock);
    return m_begin;
}

qint64 ReceivedBytes::End() const
{
    const std::lock_guard guard(m_lock);
    return m_end;
}

qsizetype ReceivedBytes::Size() const
{
    const std::lock_guard guard(m_lock);
    return qsizetype(m_end - m_begin);
}

QByteArray ReceivedBytes::CopyFrom(qint64 from, std::vector<Arrival>* arrivals) const
{
    const std::lock_guard guard(m_lock);
    // Asking for bytes already dropped gives a copy that starts at m_begin, and the arrival
    // offsets count from there too.
    from = std::max(from, m_begin);
    if (arrivals) {
        arrivals->clear();
        if (from < m_end) {
            // The arrival that holds `from`, and every later one.
            auto it = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), from,
                                       [](qint64 position, const Arrival& arrival) { return position < arrival.at; });
            // The search finds the first arrival after `from`, so the one that holds it is a step
            // back. With arrivals at 0, 10 and 25 and `from` 12, it goes from 25 to 10, and the
            // offsets become 0 and 13.
            if (it != m_arrivals.begin())
                --it;
            for (; it != m_arrivals.end(); ++it)
                arrivals->push_back({std::max<qint64>(0, it->at - from), it->msecs});
        }
    }
    return CopyFromLocked(from);
}

QByteArray ReceivedBytes::CopyFromLocked(qint64 from) const
{
    if (from >= m_end)
        return {};
    QByteArray copy(qsizetype(m_end - from), Qt::Uninitialized);
    for (qint64 at = from; at < m_end;) {
        const qint64 index = (at - m_firstBlockAt) / kBlockSize;
        const qint64 inBlock = at - m_firstBlockAt - index * kBlockSize;
        const qint64 count = std::min(kBlockSize - inBlock, m_end - at);
        std::memcpy(copy.data() + (at - from), m_blocks[std::size_t(index)].get() + inBlock, std::size_t(count));
        at += count;
    }
    return copy;
}

// The first block may have lost its front and the last may not be full, so the view is cut to
// m_begin and m_end. `index` must name an existing block, and the view is good only while the lock
// is held.
QByteArrayView ReceivedBytes::Block(qsizetype index) const
{
    const qint64 start = m_firstBlockAt + qint64(index) * kBlockSize;
    const qint64 from = std::max(start, m_begin);
    const qint64 to = std::min(start + kBlockSize, m_end);
    return QByteArrayView(m_blocks[std::size_t(index)].get() + (from - start), qsizetype(to - from));
}

bool ReceivedBytes::Contains(QByteArrayView pattern) const
{
    if (pattern.isEmpty())
        return true;  // it stands everywhere, an empty buffer included
    const std::lock_guard guard(m_lock);
    // A pattern longer than a block could reach across three blocks, which the seams of two would
    // miss, so this case searches one joined copy.
    if (pattern.size() > kBlockSize)
        return CopyFromLocked(m_begin).contains(pattern);
    // Each block on its own, then each seam between two blocks: the last
    // bytes of one and the first of the next, short of a whole pattern each.
    const qsizetype overlap = std::max<qsizetype>(0, pattern.size() - 1);
    const qsizetype blocks = qsizetype(m_blocks.size());
    for (qsizetype index = 0; index < blocks; ++index) {
        const QByteArrayView block = Block(index);
        if (block.contains(pattern))
            return true;
        // A 4-byte pattern takes up to 3 bytes from either side, so a match in the seam must cross
        // the boundary. A single byte cannot cross one and needs no seam.
        if (index + 1 < blocks && overlap > 0) {
            const QByteArrayView next = Block(index + 1);
            const QByteArray seam = block.last(std::min(overlap, block.size()))
                                        .toByteArray()
                                        .append(next.first(std::min(overlap, next.size())));
            if (QByteArrayView(seam).contains(pattern))
                return true;
        }
    }
    return false;
}

void ReceivedBytes::DropBefore(qint64 position)
{
    const std::lock_guard guard(m_lock);
    // The start moves neither backwards nor past the end, so an older position changes nothing and
    // a too large one empties the buffer.
    m_begin = std::clamp(position, m_begin, m_end);
    // A block is freed once all of it lies before m_begin, so some dropped bytes may stay in
    // memory until then.
    while (!m_blocks.empty() && m_firstBlockAt + kBlockSize <= m_begin) {
        m_blocks.pop_front();
        m_firstBlockAt += kBlockSize;
    }
    // The arrival that holds the first byte held stays.
    while (m_arrivals.size() > 1 && m_arrivals[1].at <= m_begin)
        m_arrivals.pop_front();
}

void ReceivedBytes::Clear()
{
    const std::lock_guard guard(m_lock);
    m_blocks.clear();
    m_arrivals.clear();
    m_firstBlockAt = m_begin = m_end = 0;
}
