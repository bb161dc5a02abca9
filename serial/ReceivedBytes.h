#pragma once

#include "serial/PositionedBytes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <limits>
#include <mutex>
#include <vector>

// Every byte received, in arrival order, each run with the time the reader
// took it, addressed by its position among all the bytes the buffer was ever
// given: positions go on counting across an emptying, so a mark taken before
// it still stands before every byte that came after. The oldest bytes may be
// dropped (DropBefore), so the bytes held run from Begin to End. The serial
// port's reader thread appends while other threads read, drop and empty; one
// lock guards every access.
//
// With a limit the buffer is a bounded queue: the reader takes no more than
// Room, and while there is none it reads nothing, so that a consumer slower
// than the line leaves the rest to the device, the kernel or the TCP
// connection, which hold the peer back, instead of to the memory.
class ReceivedBytes {
public:
    // The bytes are held in blocks of this size, so that growing never moves
    // what is held: a session of hundreds of megabytes grows without the
    // reader, or the window waiting for it, ever pausing to copy it all.
    static constexpr qsizetype kBlockSize = qsizetype(1) << 20;

    // A run of bytes the reader took at once: where it begins (in the buffer
    // its position, in a copy its offset in the copy) and the wall-clock time
    // it was read, in milliseconds since the epoch.
    using Arrival = PositionedBytes::Arrival;

    // What came from a position on, taken under one taking of the lock.
    struct Fresh {
        qint64 at = 0;  // the position of the first byte: the one asked for, or Begin when that is later
        QByteArray bytes;
        std::vector<Arrival> arrivals;  // at their offsets in `bytes`, the first at 0
        qint64 emptiedAt = 0;  // as EmptiedAt()
    };

    static qint64 Now();

    explicit ReceivedBytes(qsizetype blockSize = kBlockSize);

    // A run of bytes, under one taking of the lock. One arrival is kept per
    // run, none when the run came in the same millisecond as the one before.
    void Append(QByteArrayView bytes, qint64 arrivalMsecs = Now());
    // The position of the first byte held, and the position after the last.
    qint64 Begin() const;
    qint64 End() const;
    // How many bytes are held.
    qsizetype Size() const;
    // The position at which the buffer was last emptied (0 before any): the
    // bytes held all came after it.
    qint64 EmptiedAt() const;
    // A copy of the bytes held from position `from` (or from Begin, when
    // that is later) to the end; `arrivals` gets the arrivals of the copied
    // bytes, at their offsets in the copy, the first at 0.
    QByteArray CopyFrom(qint64 from = 0, std::vector<Arrival>* arrivals = nullptr) const;
    // A copy of the bytes held in [from, to): shorter than asked for when
    // some of them are no longer held; `arrivals` as for CopyFrom.
    QByteArray Copy(qint64 from, qint64 to, std::vector<Arrival>* arrivals = nullptr) const;
    // As CopyFrom, with where the copy begins and where the buffer was last
    // emptied, so that a reader that keeps positions of its own can follow an
    // emptying it did not make: emptied after `seen`, the copy begins at the
    // emptying, not at `from`.
    Fresh FreshFrom(qint64 from, qint64 seen = std::numeric_limits<qint64>::max()) const;
    // Whether `pattern` stands anywhere among the bytes held, searched in place.
    bool Contains(QByteArrayView pattern) const;
    // Where the first `pattern` held at or after `from` begins, searched in
    // place; -1 for none. An empty pattern begins at every byte held.
    qint64 Find(QByteArrayView pattern, qint64 from) const;
    // Drops the bytes before `position`, and their arrivals.
    void DropBefore(qint64 position);
    // Drops everything held; positions go on from where they stood.
    void Clear();

    // At most `bytes` held from now on; 0, the default, for no limit. An
    // Append past it is kept whole all the same: Room is what keeps to it.
    void SetLimit(qsizetype bytes);
    // How many more bytes the limit lets in: none when it is reached, the
    // largest qsizetype when there is none.
    qsizetype Room() const;
    // Called when a drop, an emptying or a new limit makes room where there
    // was none: under the lock, so it must not call back into the buffer.
    void SetRoomWaker(std::function<void()> waker);

private:
    qsizetype RoomHeld() const;
    void WakeIfRoomFrom(qsizetype roomBefore);

    mutable std::mutex m_lock;
    PositionedBytes m_bytes;
    qint64 m_emptiedAt = 0;
    qsizetype m_limit = 0;
    std::function<void()> m_roomWaker;
};
