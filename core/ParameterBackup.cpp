/*
 * Keeps a copy of the drive's parameters in a new file before something overwrites them.
 * KeepDriveBlock checks the answer, rebuilds it as clean block text and hands it to SaveBackup,
 * which makes the folder, picks an unused name and writes. A failure at any step comes back as
 * words for the user.
 */
#include "core/ParameterBackup.h"

#include "core/FileReplacing.h"
#include "core/ParameterList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ParameterBackup)
};

} // namespace

QString BackupFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules have a relative path ignored, so it falls back to the home folder like an
    // unset one.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/korvant/backups");
}

QString BackupPath(const QString& folder, const QString& portName, const QDateTime& when)
{
    const QString stem = QStringLiteral("%1/%2-%3").arg(folder, portName, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = stem + QStringLiteral(".txt");
    // exists() follows links and is false for a dangling one, so links are checked separately to
    // keep their names from being taken.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = QStringLiteral("%1-%2.txt").arg(stem).arg(n);
    return path;
}

bool SaveBackup(QByteArrayView block, const QString& portName, QString* path, QString* error)
{
    const QString folder = BackupFolder();
    if (!QDir().mkpath(folder)) {
        *error = Words::tr("無法建立資料夾 %1").arg(folder);
        return false;
    }
    *path = BackupPath(folder, portName, QDateTime::currentDateTime());
    return ReplaceFile(*path, block, error);
}

KeptBackup KeepDriveBlock(QByteArrayView block, const QString& portName)
{
    const ParameterListReading reading = ReadDriveParameters(block);
    if (!reading.ok)
        return {false, {}, Words::tr("驅動器的回應不是參數區塊：%1").arg(reading.problem), {}};
    KeptBackup kept;
    // The file gets the parameters as read, not the raw answer, so text around the block and blank
    // lines are left out.
    kept.content = ParameterBlockText(reading.parameters);
    kept.ok = SaveBackup(kept.content, portName, &kept.path, &kept.problem);
    return kept;
}

QString BackupKeptNote(const QString& path)
{
    return Words::tr("參數已備份到 %1").arg(path);
}

QString NoBlockToBackUpNote()
{
    return Words::tr("驅動器沒有回應參數區塊，參數沒有備份");
}

QString BackupFailedText(const QString& problem)
{
    return Words::tr("參數無法備份：%1").arg(problem);
}
