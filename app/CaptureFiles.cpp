// The main window's capture files and documents: saving the receive view or
// the send box to a text file, opening the maker's documents and the sample
// programs.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "app/DocumentPaths.h"
#include "app/Locale8Bit.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QFile>

void CPELRIXDlg::OnSaveReceive()
{
    SaveText(m_receiveView->toPlainText(), QStringLiteral("Text File(*.txt)|Receive.txt||"),
             QStringLiteral("Receive.txt"));
}

void CPELRIXDlg::OnSaveSend()
{
    SaveText(m_sendBox->WindowText(), QStringLiteral("Text File(*.txt)|*.txt||"), QStringLiteral("Send.txt"));
}

// The text in the locale's 8-bit encoding, nothing added; an existing file is
// replaced without a question, and a file that cannot be opened is skipped
// without a message.
void CPELRIXDlg::SaveText(const QString& text, const QString& filter, const QString& proposedName)
{
    Shell::FileRequest request;
    request.save = true;
    request.filter = filter;
    request.proposedName = proposedName;
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty())
        return;
    const QByteArray bytes = ToLocale8Bit(text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    if (file.write(bytes) != bytes.size() || !file.flush())
        Shell::Current().ShowMessage(this, file.errorString());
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
