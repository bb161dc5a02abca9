#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, read whole before anything of it is sent, so that a file
// removed, unreadable or cut short meanwhile can no longer leave a dialogue
// half done. False, with the system's reason in `error`, for a missing file,
// a folder, a file that cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* content, QString* error);

// A file the user chose in the window, read whole as above, but opened only
// when it is a regular file or a link to one: a named pipe would hold the
// window in its open until something wrote to it, and a device such as
// /dev/zero would never end. What the path is instead is said in the words
// every writer uses.
bool ReadChosenFile(const QString& path, QByteArray* content, QString* error);
