#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The bytes received since the buffer was last emptied, in arrival order,
// each run with the time the reader took it. Positions count every byte
// appended since the buffer was emptied; the oldest bytes may be dropped
// (DropBefore), so the bytes held run from Begin to End. The serial port's
// reader thread appends while the user-interface thread reads, drops and
// empties; one lock guards every access.
class ReceivedBytes {
public:
    // The bytes are held in blocks of this size, so that growing never moves
    // what is held: a session of hundreds of megabytes grows without the
    // reader, or the window waiting for it, ever pausing to copy it all.
    static constexpr qsizetype kBlockSize = qsizetype(1) << 20;

    // A run of bytes the reader took at once: where it begins (in the buffer
    // its position, in a copy its offset in the copy) and the wall-clock time
    // it was read, in milliseconds since the epoch.
    struct Arrival {
        qint64 at = 0;
        qint64 msecs = 0;
        bool operator==(const Arrival&) const = default;
    };

    static qint64 Now();

    // A run of bytes, under one taking of the lock. One arrival is kept per
    // run, none when the run came in the same millisecond as the one before.
    void Append(QByteArrayView bytes, qint64 arrivalMsecs = Now());
    // The position of the first byte held, and the position after the last:
    // every byte appended since the buffer was emptied.
    qint64 Begin() const;
    qint64 End() const;
    // How many bytes are held.
    qsizetype Size() const;
    // A copy of the bytes held from position `from` (or from Begin, when
    // that is later) to the end; `arrivals` gets the arrivals of the copied
    // bytes, at their offsets in the copy, the first at 0.
    QByteArray CopyFrom(qint64 from = 0, std::vector<Arrival>* arrivals = nullptr) const;
    // Whether `pattern` stands anywhere among the bytes held, searched in place.
    bool Contains(QByteArrayView pattern) const;
    // Drops the bytes before `position`, and their arrivals.
    void DropBefore(qint64 position);
    void Clear();

private:
    QByteArray CopyFromLocked(qint64 from) const;
    // The bytes held in block `index`.
    QByteArrayView Block(qsizetype index) const;

    mutable std::mutex m_lock;
    // A deque, so that dropping the oldest block moves nothing.
    std::deque<std::unique_ptr<std::uint8_t[]>> m_blocks;
    qint64 m_firstBlockAt = 0;  // the position of the first block's first byte
    qint64 m_begin = 0;
    qint64 m_end = 0;
    std::deque<Arrival> m_arrivals;
};
