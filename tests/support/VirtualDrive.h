#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built virtual drive, running for the life of this object on a pseudo-terminal
// of its own, with a fresh record folder and a link to its terminal beside it. Extra
// arguments pick its behaviour ("--loader", "--silent", "--reply-delay", "250",
// "--fault", "pieces", "--modbus", ...); the link is VirtualDrive's, so they name none.
// The drive's error output goes to the test's.
class VirtualDrive {
public:
    explicit VirtualDrive(const QStringList& arguments = {});
    // Stops the drive (SIGTERM) and waits for it; the record folder goes with it.
    ~VirtualDrive();
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    // The drive's first terminal; empty when the drive did not start.
    QString SlavePath() const { return m_slavePath; }
    // The link to the drive's terminal, which leads to the new one after "plug"; empty
    // when the drive did not start.
    QString LinkPath() const;
    // Full path of a file in the record folder: "received.bin", "parameters.bin",
    // "program.bin", "firmware.hex", "modbus-writes.txt".
    QString RecordFile(const QString& name) const;
    // The file's bytes; empty when it does not exist (yet).
    QByteArray ReadRecord(const QString& name) const;

    // Gives the drive one command on its standard input ("fault garbled", "unplug",
    // "plug", ...) and waits for its answer line, which `answer` receives without its
    // line end. True when the answer is "ok" (after "plug": "ok <terminal path>"). Once
    // it has answered, the command has taken effect.
    bool Command(const QString& line, QString* answer = nullptr);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_slavePath;
};
