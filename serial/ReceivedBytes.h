#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Every byte received since the buffer was last emptied, in arrival order,
// with no size limit. The serial port's reader thread appends while the
// user-interface thread reads and empties; one lock guards every access.
class ReceivedBytes {
public:
    // The bytes are held in blocks of this size, so that growing never moves
    // what is held: a session of hundreds of megabytes grows without the
    // reader, or the window waiting for it, ever pausing to copy it all.
    static constexpr qsizetype kBlockSize = qsizetype(1) << 20;

    void Append(std::uint8_t byte);
    // A run of bytes, under one taking of the lock.
    void Append(QByteArrayView bytes);
    qsizetype Size() const;
    // A copy of the bytes from index `from` to the end.
    QByteArray CopyFrom(qsizetype from = 0) const;
    // Whether `pattern` stands anywhere among the bytes, searched in place.
    bool Contains(QByteArrayView pattern) const;
    void Clear();

private:
    QByteArray CopyFromLocked(qsizetype from) const;
    QByteArrayView Block(qsizetype index) const;

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_blocks;
    qsizetype m_size = 0;
};
