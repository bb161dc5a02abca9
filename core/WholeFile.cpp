/*
 * Reads into a local buffer and hands it over only after the error check, so a failure leaves the
 * caller's content untouched.
 */
#include "core/WholeFile.h"

#include <QFile>
#include <QFileInfo>

bool ReadWholeFile(const QString& path, QByteArray* content, QString* error)
{
    if (QFileInfo(path).isDir()) {
        *error = QStringLiteral("是資料夾，不是檔案");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    // An empty array alone could also mean an empty file, so the error state decides.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    *content = std::move(bytes);
    return true;
}
