// The main window's transfers into the drive: a parameter file and a program
// file, each by its fixed dialogue of commands and prompts. A prompt that does
// not come only lets its wait run out; the dialogue goes on.

#include "app/CPELRIXDlg.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"
#include "protocol/Commands.h"
#include "protocol/ParameterFile.h"
#include "serial/CSerialPort.h"

#include <QFile>
#include <QStandardPaths>

QString CPELRIXDlg::ChooseDesktopFile()
{
    Shell::FileRequest request;
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return Shell::Current().ChooseFile(this, request);
}

void CPELRIXDlg::DownloadParameters()
{
    const QString path = ChooseDesktopFile();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, file.errorString()));
        return;
    }
    const QByteArray block = ParameterBlockFromFile(file.readAll());
    file.close();
    DebugOutput(QString::fromLocal8Bit(block));
    if (block.isEmpty())
        return;

    EmptyReceived();
    SendCommand(QString::fromLatin1(command::kDownloadParameters));
    WaitForPrompt(prompt::kDownloadData, 10000);
    m_serialPort->Write(block.constData(), block.size());
    WaitForPrompt(prompt::kDownloadFinished, 10000);
    SendCommand(QString::fromLatin1(command::kSaveParameters));
}

void CPELRIXDlg::DownloadProgram()
{
    const QString path = ChooseDesktopFile();
    if (path.isEmpty())
        return;

    EmptyReceived();
    // The first "Ok" also answers the two waits after it: the buffer is not emptied between them.
    for (const char* text : {command::kMode5, command::kExit, command::kProgramInit}) {
        SendCommand(QString::fromLatin1(text));
        WaitForPrompt(prompt::kOk, 10000);
    }
    SendCommand(QString::fromLatin1(command::kDownloadProgram));
    WaitForPrompt(prompt::kContinue, 10000);
    m_serialPort->Write(command::kYes, sizeof command::kYes - 1);  // straight to the port: not shown, not counted
    WaitForPrompt(prompt::kDownloadProgramNow, 10000);
    SendBlock(path, [this](qsizetype sent, qsizetype total) {
        ShowProgress(QStringLiteral("程式下載中 %1/%2").arg(sent).arg(total));
    });
    EndProgress();
    WaitForPrompt(prompt::kDownloadFinished, 10000);
    SendCommand(QString::fromLatin1(command::kSaveProgram));
}
