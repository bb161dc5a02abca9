#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <mutex>
#include <vector>

// Every byte received since the buffer was last emptied, in arrival order,
// with no size limit. The serial port's reader thread appends while the
// user-interface thread reads and empties; one lock guards every access.
class ReceivedBytes {
public:
    void Append(std::uint8_t byte);
    qsizetype Size() const;
    // A copy of the bytes from index `from` to the end.
    QByteArray CopyFrom(qsizetype from = 0) const;
    // Whether `pattern` stands anywhere among the bytes, searched in place.
    bool Contains(QByteArrayView pattern) const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_bytes;
};
