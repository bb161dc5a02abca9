#pragma once

#include <QByteArray>

// The next 4096 lines of a stream that counts up, "v:<n>\n" from `next` on,
// as a peer that streams as fast as it can sends them.
inline QByteArray CountingLines(qint64& next)
{
    QByteArray piece;
    for (int line = 0; line < 4096; ++line)
        piece += "v:" + QByteArray::number(next++) + '\n';
    return piece;
}
