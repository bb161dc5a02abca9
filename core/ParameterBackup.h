#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Before the drive's parameters are put at risk (a firmware update, a motor
// setup that restores the factory values), they are kept in a dated file in
// the user's data folder: $XDG_DATA_HOME/korvant/backups, or
// ~/.local/share/korvant/backups.
QString BackupFolder();

// How long a backup waits for the drive's block. A drive that does not answer
// is most likely in its loader already: the update that follows should not
// wait long for it.
inline constexpr int kBackupAnswerMs = 3000;

// The file a backup of COM<port> taken at `when` goes to, for example
// ".../COM1-20261215-134502.txt"; a later backup in the same second gets
// "-2", "-3", ... so none is overwritten.
QString BackupPath(const QString& folder, const QString& portName, const QDateTime& when);

// Writes `block` to a new backup file (the folder made when missing); its path
// in `path`, or why not in `error`.
bool SaveBackup(QByteArrayView block, const QString& portName, QString* path, QString* error);

// The drive's answer to "ULC" kept in a new backup file: its path, or why it
// could not be kept (not a block of parameters, a file that cannot be written).
struct KeptBackup {
    bool ok = false;
    QString path;
    QString problem;
    QByteArray content;  // what the file was written with
};
KeptBackup KeepDriveBlock(QByteArrayView block, const QString& portName);

// The words of a backup, said with the action it guards: where it went; that
// the drive gave no block, so there is none; why it could not be kept.
QString BackupKeptNote(const QString& path);
QString NoBlockToBackUpNote();
QString BackupFailedText(const QString& problem);
