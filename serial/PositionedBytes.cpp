/*
 * Keeps a stream of bytes in equal blocks, addressed by their position in the whole stream,
 * together with the times they arrived. Appending moves m_end on, DropBefore moves m_begin up and
 * frees blocks, and positions are never reused. An arrival marks the first byte of a run and holds
 * until the next arrival, so lookups search for the last one at or before a position.
 */
#include "serial/PositionedBytes.h"

#include <bit>
#include <cstring>

// Rounds the block size up to a power of two, so that shifts and masks can find a position: 4096
// gives shift 12, 5000 gives 13 (8192), and anything below 1 counts as 1.
PositionedBytes::PositionedBytes(qsizetype blockSize, qint64 start)
    : m_blockShift(std::bit_width(std::size_t(std::max<qsizetype>(1, blockSize)) - 1)),
      m_firstBlockAt(start),
      m_begin(start),
      m_end(start)
{
}

void PositionedBytes::Append(QByteArrayView bytes, qint64 msecs)
{
    if (bytes.isEmpty())
        return;
    // Must come before AppendBytes, which moves m_end past the new bytes.
    AddArrival(m_end, msecs);
    AppendBytes(bytes);
}

void PositionedBytes::Append(QByteArrayView bytes, std::span<const Arrival> arrivals)
{
    qint64 last = -1;
    for (const Arrival& arrival : arrivals) {
        // Offsets count from the start of `bytes` and must rise; negative, repeated, falling or
        // too large ones are skipped. Bytes before the first valid offset belong to the arrival
        // before.
        if (arrival.at <= last || arrival.at >= bytes.size())
            continue;
        last = arrival.at;
        AddArrival(m_end + arrival.at, arrival.msecs);
    }
    AppendBytes(bytes);
}

void PositionedBytes::AddArrival(qint64 at, qint64 msecs)
{
    // Bytes of the same millisecond join the last run instead of starting a new one.
    if (m_arrivals.empty() || m_arrivals.back().msecs != msecs)
        m_arrivals.push_back({at, msecs});
}

void PositionedBytes::AppendBytes(QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        // True when the last block is full or there is none. With blocks of 8 and m_end at 6, five
        // bytes fill the block with two, then open another for three.
        if (m_end == m_firstBlockAt + (qint64(m_blocks.size()) << m_blockShift))
            m_blocks.push_back(std::make_unique_for_overwrite<uchar[]>(std::size_t(BlockSize())));
        const qint64 at = (m_end - m_firstBlockAt) & (BlockSize() - 1);
        const qint64 count = std::min<qint64>(BlockSize() - at, bytes.size() - done);
        std::memcpy(m_blocks.back().get() + at, bytes.data() + done, std::size_t(count));
        m_end += count;
        done += qsizetype(count);
    }
}

void PositionedBytes::DropBefore(qint64 position)
{
    // The start never moves back, nor past the end.
    m_begin = std::clamp(position, m_begin, m_end);
    // Only blocks wholly before m_begin are freed, so m_begin may lie inside the first one.
    while (!m_blocks.empty() && m_firstBlockAt + BlockSize() <= m_begin) {
        m_blocks.pop_front();
        m_firstBlockAt += BlockSize();
    }
    // The arrival that holds the first byte held stays, and so does the
    // last one when nothing is held: the bytes that follow it in the same
    // millisecond take its time.
    while (m_arrivals.size() > 1 && m_arrivals[1].at <= m_begin)
        m_arrivals.pop_front();
}

void PositionedBytes::Clear()
{
    m_blocks.clear();
    m_arrivals.clear();
    // The positions go on from m_end; the next byte opens a new block there.
    m_firstBlockAt = m_begin = m_end;
}

std::deque<PositionedBytes::Arrival>::const_iterator PositionedBytes::ArrivalHolding(qint64 position) const
{
    // With arrivals at 0, 10 and 25, position 12 finds 25 and steps back to 10. A position before
    // the first arrival yields that first one, which callers must check for.
    auto next = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), position,
                                 [](qint64 at, const Arrival& arrival) { return at < arrival.at; });
    return next == m_arrivals.begin() ? next : std::prev(next);
}

QByteArray PositionedBytes::Copy(qint64 from, qint64 to, std::vector<Arrival>* arrivals) const
{
    // The range is cut to what is held, so asking for dropped or future bytes gives a shorter copy
    // or an empty one.
    from = std::max(from, m_begin);
    to = std::min(to, m_end);
    if (arrivals)
        arrivals->clear();
    if (from >= to)
        return {};
    QByteArray copy(qsizetype(to - from), Qt::Uninitialized);
    ForEachPart(from, to, [&](qint64 at, QByteArrayView part) {
        std::memcpy(copy.data() + (at - from), part.data(), std::size_t(part.size()));
        return true;
    });
    if (arrivals) {
        // Offsets are relative to the copy, and a run begun earlier starts at 0: copying from 12,
        // arrivals at 10 and 25 become 0 and 13.
        for (auto it = ArrivalHolding(from); it != m_arrivals.end() && it->at < to; ++it)
            arrivals->push_back({std::max<qint64>(0, it->at - from), it->msecs});
    }
    return copy;
}

// Each block's part on its own, then the seam after it: the part's last
// bytes and the next ones, short of a whole pattern each. A match within the
// part begins before any that runs on across the seam.
qint64 PositionedBytes::Find(QByteArrayView pattern, qint64 from) const
{
    from = std::max(from, m_begin);
    if (from >= m_end)
        return -1;
    if (pattern.isEmpty())
        return from;
    const qsizetype overlap = pattern.size() - 1;
    qint64 found = -1;
    ForEachPart(from, m_end, [&](qint64 at, QByteArrayView part) {
        if (const qsizetype inPart = part.indexOf(pattern); inPart >= 0) {
            found = at + inPart;
            return false;
        }
        const qint64 seam = at + part.size();
        if (overlap == 0 || seam == m_end)
            return true;
        // For a pattern of 4 and a seam at 8 this looks at positions 5 to 10, enough for matches
        // beginning at 5, 6 or 7. Copy joins as many blocks as needed, so a pattern may be longer
        // than a block.
        const qint64 before = std::max(at, seam - overlap);
        const qsizetype across = QByteArrayView(Copy(before, seam + overlap)).indexOf(pattern);
        if (across >= 0 && before + across < seam) {
            found = before + across;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<qint64> PositionedBytes::ArrivalAt(qint64 position) const
{
    const auto holding = ArrivalHolding(position);
    // A position before the first known arrival has no time.
    if (holding == m_arrivals.end() || holding->at > position)
        return std::nullopt;
    return holding->msecs;
}
