/*
 * Reads a whole file into memory, or fails with a reason in *error and *content left alone;
 * ReadChosenFile adds a check of the path's kind before the same reading.
 */
#include "core/WholeFile.h"

#include "platform/WritablePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(WholeFile)
};

} // namespace

bool ReadWholeFile(const QString& path, QByteArray* content, QString* error)
{
    if (QFileInfo(path).isDir()) {
        *error = Words::tr("是資料夾，不是檔案");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // readAll has no way to report an error and may return only part of the file, so the file's
    // error state decides.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    *content = std::move(bytes);
    return true;
}

bool ReadChosenFile(const QString& path, QByteArray* content, QString* error)
{
    // A folder or nothing there is the reading's to say.
    const QFileInfo info(path);
    // A regular file is not put to MayWriteFile: reading it needs no right to write.
    if (info.exists() && !info.isDir() && !info.isFile() && !MayWriteFile(path, error))
        return false;
    return ReadWholeFile(path, content, error);
}
