#pragma once

#include <QByteArrayView>
#include <QString>

// Writes a file whole or not at all: the bytes go to a new file beside it,
// which takes the old one's place only once every byte is on the disk. A
// failure (no room, a file size limit, no permission, a folder in the way)
// leaves an old file as it was and says why in `error`. Every write's count
// is checked: a short write is a failure, never a smaller file. A file
// replaced keeps its permissions; a new one gets what the umask leaves of
// 0666. A process killed while it writes may leave the new file beside the
// old one (`<name>.XXXXXX`); the old file is whole.
//
// Only a new path or a regular file is written (MayWriteFile): a device, a
// named pipe, a socket or a link to one is refused before anything is made,
// and stays as it was. Through a link, the file it leads to is replaced and
// the link stays a link.
bool ReplaceFile(const QString& path, QByteArrayView bytes, QString* error);
