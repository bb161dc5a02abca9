/*
 * Cuts bytes after each LF; joined in order, the pieces give back the input, and empty input gives
 * no pieces.
 */
#include "core/FilePieces.h"

QList<QByteArray> SplitAfterLineFeeds(const QByteArray& bytes)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lineFeed = bytes.indexOf('\n', start);
        const qsizetype end = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        pieces.append(bytes.mid(start, end - start));
        start = end;
    }
    return pieces;
}
