#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, read whole before anything of it is sent, so that a file
// removed, unreadable or cut short meanwhile can no longer leave a dialogue
// half done. False, with the system's reason in `error`, for a missing file,
// a folder, a file that cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* content, QString* error);
