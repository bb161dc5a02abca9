#pragma once

#include <QByteArray>
#include <QList>

// A file as it goes to the drive: one piece per line, each ending with its LF
// byte, and the bytes after the last LF, if any, as a last piece. Lines of
// any length stay whole.
QList<QByteArray> SplitAfterLineFeeds(const QByteArray& bytes);
