#pragma once

#include "FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <sys/mount.h>

// A folder that holds `bytes` and no more: a tmpfs of its own where the test
// may mount one (as root), so that a write past it fails with ENOSPC as on a
// full disk. Where it may not, files this process writes, and those of the
// programs it starts meanwhile, are held to `bytes` instead (FileSizeLimit:
// EFBIG), which cuts a write the same way.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        m_mounted = m_folder.isValid() && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                                                  MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!m_mounted)
            m_limit = std::make_unique<FileSizeLimit>(rlim_t(bytes));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString FilePath(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    std::unique_ptr<FileSizeLimit> m_limit;
};
