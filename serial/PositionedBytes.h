#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Bytes of a stream addressed by their position in it: appended at the end,
// dropped from the front, each run with the time it arrived. Positions never
// go back: emptying drops everything held, and the bytes after it go on
// counting from where the store stood. The bytes are held in blocks of a size
// fixed at construction, so that growing never moves what is held and
// dropping frees whole blocks; the size is a power of two, so that finding a
// byte's block is a shift. No lock: whoever shares one guards it.
class PositionedBytes {
public:
    // A run of bytes that came at once: where it begins (in the store its
    // position, in a copy its offset in the copy) and the wall-clock time it
    // came, in milliseconds since the epoch.
    struct Arrival {
        qint64 at = 0;
        qint64 msecs = 0;
        bool operator==(const Arrival&) const = default;
    };

    // Blocks of `blockSize` rounded up to a power of two; the first byte
    // appended stands at `start`.
    explicit PositionedBytes(qsizetype blockSize, qint64 start = 0);

    qsizetype BlockSize() const { return qsizetype(1) << m_blockShift; }

    // The position of the first byte held, and the position after the last.
    qint64 Begin() const { return m_begin; }
    qint64 End() const { return m_end; }
    qint64 Size() const { return m_end - m_begin; }

    // A run that came at `msecs`. One arrival is kept per run, none when the
    // run came in the same millisecond as the one before.
    void Append(QByteArrayView bytes, qint64 msecs);
    // Bytes with the arrivals among them, at their offsets in `bytes`; the
    // bytes before the first take the time of the arrival before them. An
    // arrival outside the bytes, or not after the one before it, is left out.
    void Append(QByteArrayView bytes, std::span<const Arrival> arrivals);
    // Drops the bytes before `position`, and their arrivals.
    void DropBefore(qint64 position);
    // Drops everything held, arrivals included; the next byte stands at End().
    void Clear();

    // The byte at a position held.
    uchar At(qint64 position) const
    {
        const qint64 offset = position - m_firstBlockAt;
        return m_blocks[std::size_t(offset >> m_blockShift)][offset & (BlockSize() - 1)];
    }
    // A copy of the bytes held in [from, to); `arrivals` gets those of the
    // copied bytes, at their offsets in the copy, the first at 0 when a time
    // is known for the first byte.
    QByteArray Copy(qint64 from, qint64 to, std::vector<Arrival>* arrivals = nullptr) const;
    // Where the first `pattern` among the bytes held begins at or after
    // `from`, searched in place; -1 for none. An empty pattern begins at
    // every byte held.
    qint64 Find(QByteArrayView pattern, qint64 from) const;
    // Calls visit(position, bytes) for the bytes held in [from, to), a
    // block's part at a time, until it returns false.
    template <typename Visit>
    void ForEachPart(qint64 from, qint64 to, Visit&& visit) const;
    // When the byte at `position` came; nothing for a byte that came with no
    // time.
    std::optional<qint64> ArrivalAt(qint64 position) const;

private:
    void AppendBytes(QByteArrayView bytes);
    void AddArrival(qint64 at, qint64 msecs);
    // The arrival that holds `position`, or the first after it when none does.
    std::deque<Arrival>::const_iterator ArrivalHolding(qint64 position) const;

    int m_blockShift;
    // A deque, so that dropping the oldest block moves nothing.
    std::deque<std::unique_ptr<uchar[]>> m_blocks;
    qint64 m_firstBlockAt;  // the position of the first block's first byte
    qint64 m_begin;
    qint64 m_end;
    std::deque<Arrival> m_arrivals;  // at positions, in their order
};

template <typename Visit>
void PositionedBytes::ForEachPart(qint64 from, qint64 to, Visit&& visit) const
{
    from = std::max(from, m_begin);
    to = std::min(to, m_end);
    while (from < to) {
        const qint64 offset = from - m_firstBlockAt;
        const qint64 inBlock = offset & (BlockSize() - 1);
        const qint64 count = std::min<qint64>(BlockSize() - inBlock, to - from);
        const auto* bytes = reinterpret_cast<const char*>(m_blocks[std::size_t(offset >> m_blockShift)].get());
        if (!visit(from, QByteArrayView(bytes + inBlock, qsizetype(count))))
            return;
        from += count;
    }
}
