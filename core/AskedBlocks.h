#pragma once

#include <QtGlobal>

#include <deque>
#include <mutex>
#include <vector>

// Where, among the received bytes, the program asked the drive for its
// parameter block ("ULC"): the block ("{" to "}") that comes after such a
// place is the answer to the program's own request, not part of what the
// drive streams. The window notes its pages' requests, the dialogues their
// own; the live plot reads the places by position, as it reads the bytes.
// Only the newest few are kept. Any thread may note and read.
class AskedBlocks {
public:
    static constexpr std::size_t kKept = 16;

    // A request goes out now, the received bytes ending at `position`.
    void Note(qint64 position);
    // The places noted in [from, to), in order.
    std::vector<qint64> Between(qint64 from, qint64 to) const;

private:
    mutable std::mutex m_lock;
    std::deque<qint64> m_positions;
};
