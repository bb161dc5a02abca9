// The main window's transfers into the drive: a parameter file and a program
// file, each read whole once chosen and then sent by its dialogue.

#include "app/CPELRIXDlg.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ProgramDownload.h"
#include "core/WholeFile.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QStandardPaths>

QString CPELRIXDlg::ChooseDesktopFile()
{
    Shell::FileRequest request;
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return Shell::Current().ChooseFile(this, request);
}

bool CPELRIXDlg::ReadTransferFile(DialogueKind kind, const QString& path, QByteArray* content)
{
    QString error;
    if (ReadWholeFile(path, content, &error))
        return true;
    DebugOutput(QStringLiteral("%1: %2").arg(path, error));
    Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, error));
    ShowStatus(EndingText(kind, DialogueEnding::FileUnreadable, 0));
    return false;
}

void CPELRIXDlg::DownloadParameters()
{
    if (m_dialogueRunning)
        return;
    const QString path = ChooseDesktopFile();
    QByteArray file;
    if (path.isEmpty() || !ReadTransferFile(DialogueKind::ParameterDownload, path, &file))
        return;
    const QByteArray block = ParameterBlockFromFile(file);
    DebugOutput(QString::fromLocal8Bit(block));
    RunDialogue(DialogueKind::ParameterDownload,
                [&](DialogueHost& host) { return ParameterDownload(m_session, host, block).Run(); });
}

void CPELRIXDlg::DownloadProgram()
{
    if (m_dialogueRunning)
        return;
    const QString path = ChooseDesktopFile();
    QByteArray program;
    if (path.isEmpty() || !ReadTransferFile(DialogueKind::ProgramDownload, path, &program))
        return;
    RunDialogue(DialogueKind::ProgramDownload,
                [&](DialogueHost& host) { return ProgramDownload(m_session, host, program).Run(); });
}
