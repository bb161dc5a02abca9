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

#include <QDir>
#include <QFileInfo>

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
    request.kind = QStringLiteral("capture");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (ReplaceFile(path, ToLocale8Bit(text), &error))
        return;
    DebugOutput(QStringLiteral("not saved: %1: %2").arg(path, error));
    Shell::Current().ShowMessage(this, tr("無法儲存 %1\n%2").arg(path, error));
}

// A document that is not installed is said, with the folder it belongs in,
// rather than handed to the desktop, whose opener says nothing the user sees.
void CPELRIXDlg::OpenDocument(const QString& relativePath)
{
    const QString path = FullDocumentPath(relativePath);
    const QFileInfo document(path);
    if (!document.isFile()) {
        DebugOutput(QStringLiteral("document not installed: %1").arg(path));
        Shell::Current().ShowMessage(this,
                                     tr("沒有安裝文件「%1」。\n它應在這個資料夾裡：\n%2")
                                         .arg(document.fileName(), QDir::toNativeSeparators(document.absolutePath())));
        return;
    }
    Shell::Current().OpenDocument(path);
    DebugOutput(path);
}

void CPELRIXDlg::OnSamplePrograms()
{
    const QString samples = DocumentsFolder() + QStringLiteral("/sample");
    if (!QFileInfo(samples).isDir()) {
        DebugOutput(QStringLiteral("sample programs not installed: %1").arg(samples));
        Shell::Current().ShowMessage(
            this, tr("沒有安裝程式範例。\n它們應在這個資料夾裡：\n%1").arg(QDir::toNativeSeparators(samples)));
        return;
    }
    Shell::FileRequest request;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.startFolder = samples;
    const QString path = Shell::Current().ChooseFile(this, request);
    if (!path.isEmpty())
        Shell::Current().OpenTextFile(path);
}
