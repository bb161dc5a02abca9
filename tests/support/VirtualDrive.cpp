#include "VirtualDrive.h"

#include <QFile>

#include <csignal>

#include <sys/prctl.h>

namespace {

constexpr int patienceMs = 10'000;

// The drive's record folder and the link to its terminal, in the drive's own folder.
const QString recordFolderName = QStringLiteral("record");
const QString linkName = QStringLiteral("tty");

// The next line the drive prints, without its line end; empty when none comes.
QString NextLine(QProcess& process)
{
    while (!process.canReadLine() && process.waitForReadyRead(patienceMs)) {
    }
    if (!process.canReadLine())
        return {};
    return QString::fromLocal8Bit(process.readLine()).chopped(1);
}

}

VirtualDrive::VirtualDrive(const QStringList& arguments)
{
    if (!m_dir.isValid()) {
        qWarning("virtual drive: no record folder: %s", qPrintable(m_dir.errorString()));
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its drive with it, so no drive is left holding
    // the test runner's output open.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(KORVANT_VIRTUAL_DRIVE),
                    arguments + QStringList{QStringLiteral("--record-dir"), m_dir.filePath(recordFolderName),
                                            QStringLiteral("--link"), m_dir.filePath(linkName)});
    // The drive prints its terminal's path once the terminal is ready for a peer.
    m_slavePath = NextLine(m_process);
    if (m_slavePath.isEmpty())
        qWarning("virtual drive did not start: %s", qPrintable(m_process.errorString()));
}

VirtualDrive::~VirtualDrive()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(patienceMs)) {
        m_process.kill();
        m_process.waitForFinished(patienceMs);
    }
}

QString VirtualDrive::LinkPath() const
{
    return m_slavePath.isEmpty() ? QString() : m_dir.filePath(linkName);
}

QString VirtualDrive::RecordFile(const QString& name) const
{
    return m_dir.filePath(recordFolderName + u'/' + name);
}

QByteArray VirtualDrive::ReadRecord(const QString& name) const
{
    QFile file(RecordFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool VirtualDrive::Command(const QString& line, QString* answer)
{
    // One line, one answer: a line end inside would make two commands.
    if (line.contains(u'\n') || m_process.state() != QProcess::Running) {
        if (answer)
            *answer = QString();
        return false;
    }
    m_process.write(line.toLocal8Bit() + '\n');
    const QString answered = NextLine(m_process);
    if (answer)
        *answer = answered;
    return answered == QStringLiteral("ok") || answered.startsWith(QStringLiteral("ok "));
}
