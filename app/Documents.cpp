/*
 * Turns a menu command into a document opened on the desktop or a sample program opened as text.
 * Both ways look at the disk first: when the file or folder is missing, a message box names where
 * it belongs and nothing is opened. The folders come from DocumentPaths, and the opening goes
 * through the current Shell.
 */
#include "app/Documents.h"

#include "app/DocumentPaths.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

Documents::Documents(QWidget* window) : QObject(window), m_window(window) {}

bool Documents::OnCommand(int id)
{
    // An id that is neither the sample command nor known to DocumentPath gives false, so the
    // caller can offer it elsewhere. True means the id was recognised, even if the document turned
    // out to be missing.
    if (id == kSampleProgramsCommand)
        OnSamplePrograms();
    else if (const char* document = DocumentPath(id))
        OpenDocument(QString::fromUtf8(document));
    else
        return false;
    return true;
}

// A document that is not installed is said, with the folder it belongs in,
// rather than handed to the desktop, whose opener says nothing the user sees.
void Documents::OpenDocument(const QString& relativePath)
{
    const QString path = FullDocumentPath(relativePath);
    const QFileInfo document(path);
    // isFile() is also false for a folder of that name, so one gets the same message.
    if (!document.isFile()) {
        DebugOutput(QStringLiteral("document not installed: %1").arg(path));
        Shell::Current().ShowMessage(m_window,
                                     tr("沒有安裝文件「%1」。\n它應在這個資料夾裡：\n%2")
                                         .arg(document.fileName(), QDir::toNativeSeparators(document.absolutePath())));
        return;
    }
    Shell::Current().OpenDocument(path);
    DebugOutput(path);
}

void Documents::OnSamplePrograms()
{
    const QString samples = DocumentsFolder() + QStringLiteral("/sample");
    if (!QFileInfo(samples).isDir()) {
        DebugOutput(QStringLiteral("sample programs not installed: %1").arg(samples));
        Shell::Current().ShowMessage(
            m_window, tr("沒有安裝程式範例。\n它們應在這個資料夾裡：\n%1").arg(QDir::toNativeSeparators(samples)));
        return;
    }
    Shell::FileRequest request;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.startFolder = samples;
    const QString path = Shell::Current().ChooseFile(m_window, request);
    // An empty path means that no file was chosen, which ends the command without a message.
    if (!path.isEmpty())
        Shell::Current().OpenTextFile(path);
}
