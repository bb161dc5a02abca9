#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Before the drive's parameters are put at risk (a firmware update, a motor
// setup that restores the factory values), they are kept in a dated file in
// the user's data folder: $XDG_DATA_HOME/korvant/backups, or
// ~/.local/share/korvant/backups.
QString BackupFolder();

// The file a backup of COM<port> taken at `when` goes to, for example
// ".../COM1-20261215-134502.txt"; a later backup in the same second gets
// "-2", "-3", ... so none is overwritten.
QString BackupPath(const QString& folder, const QString& portName, const QDateTime& when);

// Writes `block` to a new backup file (the folder made when missing); its path
// in `path`, or why not in `error`.
bool SaveBackup(QByteArrayView block, const QString& portName, QString* path, QString* error);
