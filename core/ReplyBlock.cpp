/*
 * Finds the drive's parameter block by its braces, either in a whole buffer or piece by piece,
 * with one rule for both.
 */
#include "core/ReplyBlock.h"

std::optional<ReplyBlockSpan> FindReplyBlock(qsizetype lastOpen, qsizetype lastClose)
{
    if (lastOpen < 0 || lastClose < 0 || lastOpen > lastClose)
        return std::nullopt;
    return ReplyBlockSpan{lastOpen, lastClose - lastOpen + 1};
}

QByteArray ReplyBlockIn(QByteArrayView received)
{
    const qsizetype close = received.lastIndexOf('}');
    // Looks only before the last "}", so "{1}{2" still gives "{1}".
    const qsizetype open = close < 0 ? -1 : received.first(close).lastIndexOf('{');
    const std::optional<ReplyBlockSpan> span = FindReplyBlock(open, close);
    return span ? received.sliced(span->from, span->length).toByteArray() : QByteArray();
}

void ReplyBlockScan::Take(qint64 at, QByteArrayView fresh)
{
    if (at > m_scanned) {
        m_open = m_close = -1;
        m_scanned = at;
    }
    // A piece without a brace leaves the earlier position standing, so a block may run across
    // several pieces.
    if (const qsizetype open = fresh.lastIndexOf('{'); open >= 0)
        m_open = m_scanned + open;
    if (const qsizetype close = fresh.lastIndexOf('}'); close >= 0)
        m_close = m_scanned + close;
    m_scanned += fresh.size();
}
