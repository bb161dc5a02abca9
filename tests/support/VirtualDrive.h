#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built virtual drive, running for the life of this object on a pseudo-terminal
// of its own, with a fresh record folder. Extra arguments pick its behaviour
// ("--loader", "--silent", "--reply-delay", "250", "--modbus", ...). The drive's error
// output goes to the test's.
class VirtualDrive {
public:
    explicit VirtualDrive(const QStringList& arguments = {});
    // Stops the drive (SIGTERM) and waits for it; the record folder goes with it.
    ~VirtualDrive();
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    // The drive's terminal; empty when the drive did not start.
    QString SlavePath() const { return m_slavePath; }
    // Full path of a file in the record folder: "received.bin", "parameters.bin",
    // "program.bin", "firmware.hex", "modbus-writes.txt".
    QString RecordFile(const QString& name) const;
    // The file's bytes; empty when it does not exist (yet).
    QByteArray ReadRecord(const QString& name) const;

private:
    QTemporaryDir m_recordDir;
    QProcess m_process;
    QString m_slavePath;
};
