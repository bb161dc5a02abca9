#pragma once

#include <QString>

// The one answer to "may a file be written here?", asked by every writer
// of the program before its first byte: yes for a path where nothing is
// yet, a regular file, or a link (through any number of links) to a regular
// file; no for anything else, which writing would replace or feed: a
// folder, a device, a named pipe, a socket, a link to one of those or to
// nothing. A no comes with `why`, which names what the path is.
bool MayWriteFile(const QString& path, QString* why);

// The same answer for what a writer has opened, for a path that turned into
// something else between its question and its open: true for a regular file.
bool IsOpenFile(int fd, QString* why);

// The file that writing `path` writes: the regular file at the end of its
// links, so that a file replaced through a link leaves the link a link;
// `path` itself when it is no link.
QString FileBehindLinks(const QString& path);
