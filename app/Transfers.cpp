/*
 * Takes a parameter or program file from the user's choice to the drive. Both downloads choose and
 * read the file through ChooseTransferFile, prepare or check its content, and then hand the host a
 * dialogue that does the transfer over the session. A file that cannot be read, or a program file
 * that fails its check, is reported in a message and on the status line, and no dialogue starts.
 */
#include "app/Transfers.h"

#include "app/StatusLine.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ProgramDownload.h"
#include "core/ProgramFile.h"
#include "core/WholeFile.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QStandardPaths>
#include <QWidget>

Transfers::Transfers(QWidget* window, Session& session, PageHost& host, StatusLine& status, Hooks hooks)
    : QObject(window), m_window(window), m_session(session), m_host(host), m_status(status), m_hooks(std::move(hooks))
{
}

QString Transfers::ChooseDesktopFile(DialogueKind kind)
{
    Shell::FileRequest request;
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Every kind other than ProgramDownload is asked for as "parameters".
    request.kind = kind == DialogueKind::ProgramDownload ? QStringLiteral("program") : QStringLiteral("parameters");
    return Shell::Choose(m_window, request);
}

bool Transfers::ReadTransferFile(DialogueKind kind, const QString& path, QByteArray* content)
{
    QString error;
    if (ReadChosenFile(path, content, &error))
        return true;
    DebugOutput(QStringLiteral("%1: %2").arg(path, error));
    Shell::Current().ShowMessage(m_window, QStringLiteral("%1\n%2").arg(path, error));
    m_status.Show(EndingText(kind, DialogueEnding::FileUnreadable));
    return false;
}

std::optional<Transfers::ChosenFile> Transfers::ChooseTransferFile(DialogueKind kind)
{
    if (m_hooks.dialogueRunning())
        return std::nullopt;  // no file dialog in the middle of a dialogue
    ChosenFile file{ChooseDesktopFile(kind), {}};
    // The empty path is tested first, so nothing is read or reported when no file was chosen;
    // after a failed read, ReadTransferFile has already told the user.
    if (file.path.isEmpty() || !ReadTransferFile(kind, file.path, &file.content))
        return std::nullopt;
    return file;
}

void Transfers::DownloadParameters()
{
    const std::optional<ChosenFile> file = ChooseTransferFile(DialogueKind::ParameterDownload);
    if (!file)
        return;
    const QByteArray block = ParameterBlockFromFile(file->content);
    DebugOutput(QString::fromLocal8Bit(block));
    // The block is captured by value, so the dialogue's body does not depend on this function's
    // locals, whenever the host runs it.
    m_host.StartDialogue(
        DialogueKind::ParameterDownload,
        [this, block](DialogueHost& host) { return ParameterDownload(m_session, host, block).Run(); },
        [this](const DialogueOutcome& outcome) {
            // The page's settings are the drive's old ones now: written back,
            // they would undo the download.
            if (RanToTheEnd(outcome.ending))
                m_hooks.reread();
        });
}

void Transfers::DownloadProgram()
{
    const std::optional<ChosenFile> file = ChooseTransferFile(DialogueKind::ProgramDownload);
    if (!file)
        return;
    // Checked before StartDialogue, so that a refused file sends nothing to the drive.
    const ProgramFileCheck check = CheckProgramFile(file->content);
    if (!check.ok) {
        DebugOutput(QStringLiteral("program file %1 refused: %2").arg(file->path, check.problem));
        Shell::Current().ShowMessage(m_window, tr("%1\n%2\n驅動器沒有收到任何資料。").arg(file->path, check.problem));
        m_status.Show(EndingText(DialogueKind::ProgramDownload, DialogueEnding::InvalidFile));
        return;
    }
    // The body holds its own QByteArray, as `file` ends with this function. No ending handler is
    // given: unlike a parameter download, this one asks for no reread.
    m_host.StartDialogue(DialogueKind::ProgramDownload, [this, program = file->content](DialogueHost& host) {
        return ProgramDownload(m_session, host, program).Run();
    });
}
