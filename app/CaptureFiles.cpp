#include "app/CaptureFiles.h"

#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "app/Locale8Bit.h"
#include "app/TerminalPanel.h"
#include "core/FileReplacing.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

CaptureFiles::CaptureFiles(QWidget* window, TerminalPanel& terminal)
    : QObject(window), m_window(window), m_terminal(terminal)
{
}

bool CaptureFiles::OnCommand(int id)
{
    if (id == kSaveReceiveCommand)
        OnSaveReceive();
    else if (id == kSaveSendCommand)
        OnSaveSend();
    else
        return false;
    return true;
}

void CaptureFiles::OnSaveReceive()
{
    SaveText(m_terminal.ReceiveView().toPlainText(), QStringLiteral("Text File(*.txt)|Receive.txt||"),
             QStringLiteral("Receive.txt"));
}

void CaptureFiles::OnSaveSend()
{
    SaveText(m_terminal.SendBox().WindowText(), QStringLiteral("Text File(*.txt)|*.txt||"), QStringLiteral("Send.txt"));
}

// The text in the locale's 8-bit encoding, nothing added; an existing file is
// replaced without a question. The new file takes the old one's place only
// once it is written whole, so a failure (no room, no permission, a folder)
// leaves the old file as it was, and the user is told what went wrong where.
void CaptureFiles::SaveText(const QString& text, const QString& filter, const QString& proposedName)
{
    Shell::FileRequest request;
    request.save = true;
    request.filter = filter;
    request.proposedName = proposedName;
    request.kind = QStringLiteral("capture");
    const QString path = Shell::Choose(m_window, request);
    if (path.isEmpty())
        return;
    QString error;
    if (ReplaceFile(path, ToLocale8Bit(text), &error))
        return;
    DebugOutput(QStringLiteral("not saved: %1: %2").arg(path, error));
    Shell::Current().ShowMessage(m_window, tr("無法儲存 %1\n%2").arg(path, error));
}
