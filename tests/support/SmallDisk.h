#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/resource.h>

// A folder that fills up after `bytes`, for a full disk: a tmpfs of that
// size mounted on it for the life of this object where this process may
// mount one (as root). Elsewhere the programs a test readies with Prepare
// are held to `bytes` a file by a file size limit, which cuts a write short
// and fails the next one as the full disk does.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes) : m_bytes(bytes)
    {
        const QByteArray size = "size=" + QByteArray::number(bytes);
        m_mounted = m_folder.isValid() && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                                                  MS_NOSUID | MS_NODEV, size.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString FilePath(const QString& name) const { return m_folder.filePath(name); }
    bool Mounted() const { return m_mounted; }

    // Readies `process`, before it starts, to write on this disk.
    void Prepare(QProcess& process) const
    {
        if (m_mounted)
            return;
        process.setChildProcessModifier([limit = rlim_t(m_bytes)] {
            rlimit held{};
            ::getrlimit(RLIMIT_FSIZE, &held);
            held.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &held);
        });
    }

private:
    QTemporaryDir m_folder;
    qint64 m_bytes;
    bool m_mounted = false;
};
