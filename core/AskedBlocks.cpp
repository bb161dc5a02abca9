/*
 * Keeps a lock-guarded list of positions in the order they were noted, dropping the oldest.
 */
#include "core/AskedBlocks.h"

void AskedBlocks::Note(qint64 position)
{
    const std::lock_guard guard(m_lock);
    m_positions.push_back(position);
    if (m_positions.size() > kKept)
        m_positions.pop_front();
}

std::vector<qint64> AskedBlocks::Between(qint64 from, qint64 to) const
{
    const std::lock_guard guard(m_lock);
    std::vector<qint64> found;
    for (const qint64 position : m_positions) {
        // From 100 to 200, 100 is found and 200 is not.
        if (position >= from && position < to)
            found.push_back(position);
    }
    return found;
}
