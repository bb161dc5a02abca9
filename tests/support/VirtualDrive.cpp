#include "VirtualDrive.h"

#include <QFile>

#include <csignal>

#include <sys/prctl.h>

namespace {

constexpr int patienceMs = 10'000;

}

VirtualDrive::VirtualDrive(const QStringList& arguments)
{
    if (!m_recordDir.isValid()) {
        qWarning("virtual drive: no record folder: %s", qPrintable(m_recordDir.errorString()));
        return;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies takes its drive with it, so no drive is left holding
    // the test runner's output open.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(KORVANT_VIRTUAL_DRIVE),
                    arguments + QStringList{QStringLiteral("--record-dir"), m_recordDir.path()});
    // The drive prints its terminal's path once the terminal is ready for a peer.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(patienceMs)) {
    }
    if (!m_process.canReadLine()) {
        qWarning("virtual drive did not start: %s", qPrintable(m_process.errorString()));
        return;
    }
    m_slavePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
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

QString VirtualDrive::RecordFile(const QString& name) const
{
    return m_recordDir.filePath(name);
}

QByteArray VirtualDrive::ReadRecord(const QString& name) const
{
    QFile file(RecordFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
