#pragma once

#include <QString>
#include <QtGlobal>

// What the program knows of its settings file without opening it: where it
// is, whether it may be read, and why a write of it did not take.

// A settings file larger than this is no file of the program's, which
// writes a few KiB (a hundred Modbus master rows are about 20 KiB): it is
// set aside as damaged unread, so that reading or rewriting it never holds
// the window.
inline constexpr qint64 kLargestSettingsFile = qint64(1) << 20;

// Where Qt keeps the settings of this organization and application in its
// native format on this system, $XDG_CONFIG_HOME (or ~/.config) then
// "<organization>/<application>.conf", named without opening anything:
// asking Qt itself reads the file, and a named pipe there would never
// answer.
QString SettingsFilePath();

// The network ports' own file of earlier versions,
// $XDG_CONFIG_HOME/korvant/network-ports.ini, named the same way.
QString EarlierNetworkPortsPath();

// Why the file at `path` is none to read settings from, untranslated (the
// settings are read before the translation is installed); none when it is
// a regular file of a sane size that may be read, or there is nothing
// there. Its content is not looked at.
const char* WhyNoSettingsFile(const QString& path);

// Why the settings could not be written to `path`, as far as the system
// can tell afterwards: not a file, not writable, its disk full, a file size
// limit; a plain "not written" when nothing says.
QString WhyNotWritten(const QString& path);
