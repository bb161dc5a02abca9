// The main window's capture files and documents: saving the receive view or
// the send box to a text file, opening the maker's documents and the sample
// programs.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "app/TerminalPanel.h"
#include "app/DocumentPaths.h"
#include "app/Locale8Bit.h"
#include "core/FileReplacing.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

void CPELRIXDlg::OnSaveReceive()
{
    SaveText(m_terminal->ReceiveView().toPlainText(), QStringLiteral("Text File(*.txt)|Receive.txt||"),
             QStringLiteral("Receive.txt"));
}

void CPELRIXDlg::OnSaveSend()
{
    SaveText(m_terminal->SendBox().WindowText(), QStringLiteral("Text File(*.txt)|*.txt||"), QStringLiteral("Send.txt"));
}

// The text in the locale's 8-bit encoding, nothing added; an existing file is
// replaced without a question. The new file takes the old one's place only
// once it is written whole, so a failure (no room, no permission, a folder)
// leaves the old file as it was, and the user is told what went wrong where.
void CPELRIXDlg::SaveText(const QString& text, const QString& filter, const QString& proposedName)
{
    Shell::FileRequest request;
    request.save = true;
    request.filter = filter;
    request.proposedName = proposedName;
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (ReplaceFile(path, ToLocale8Bit(text), &error))
        return;
    DebugOutput(QStringLiteral("not saved: %1: %2").arg(path, error));
    Shell::Current().ShowMessage(this, tr("無法儲存 %1\n%2").arg(path, error));
}

void CPELRIXDlg::OpenDocument(const QString& relativePath)
{
    const QString path = FullDocumentPath(relativePath);
    Shell::Current().OpenDocument(path);
    DebugOutput(path);
}

void CPELRIXDlg::OnSamplePrograms()
{
    Shell::FileRequest request;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.startFolder = DocumentsFolder() + QStringLiteral("/sample");
    const QString path = Shell::Current().ChooseFile(this, request);
    if (!path.isEmpty())
        Shell::Current().OpenTextFile(path);
}
