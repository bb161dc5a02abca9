// The main window's parameter tools: the drive's parameters kept in a file,
// compared with a file and written from it, and backed up before the drive's
// parameters are put at risk.

#include "app/CCompareDlg.h"
#include "app/CPELRIXDlg.h"
#include "app/ViewText.h"
#include "core/FileReplacing.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ParameterUpload.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

DialogueEnding CPELRIXDlg::UploadBlock(int timeoutMs, QByteArray* block)
{
    return RunDialogue(DialogueKind::ParameterUpload, [&](DialogueHost& host) {
        ParameterUpload upload(m_session, host, timeoutMs);
        const DialogueEnding result = upload.Run();
        *block = upload.Block();
        return result;
    });
}

std::optional<QList<DriveParameter>> CPELRIXDlg::UploadDriveParameters(int timeoutMs)
{
    QByteArray block;
    if (UploadBlock(timeoutMs, &block) != DialogueEnding::Confirmed)
        return std::nullopt;
    const ParameterListReading reading = ReadDriveParameters(block);
    if (!reading.ok) {
        ShowStatus(QStringLiteral("驅動器的回應不是參數區塊：%1").arg(reading.problem));
        return std::nullopt;
    }
    return reading.parameters;
}

// The drive is asked for its block, so that the file holds what the drive
// holds now, whatever was written since the pages last read it.
void CPELRIXDlg::OnSaveDriveParameters()
{
    const std::optional<QList<DriveParameter>> parameters = UploadDriveParameters();
    if (!parameters)
        return;
    Shell::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.proposedName = QStringLiteral("COM%1-參數.txt").arg(m_session.Settings().portNumber);
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (!ReplaceFile(path, ParameterBlockText(*parameters), &error)) {
        Shell::Current().ShowMessage(this, QStringLiteral("無法儲存 %1\n%2").arg(path, error));
        return;
    }
    ShowStatus(SavedParametersText(parameters->size(), path));
}

void CPELRIXDlg::OnCompareWithFile()
{
    const std::optional<ChosenFile> chosen = ChooseTransferFile(DialogueKind::ParameterDownload);
    if (!chosen)
        return;
    const QString& path = chosen->path;
    const QByteArray& content = chosen->content;
    const ParameterListReading file = ReadParameterList(content);
    if (!file.ok) {
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, file.problem));
        return;
    }
    const std::optional<QList<DriveParameter>> drive = UploadDriveParameters();
    if (!drive)
        return;
    bool written = false;
    CCompareDlg compare(this, path, CompareParameters(*drive, file.parameters), [&]() -> CCompareDlg::WriteOutcome {
        written = true;
        const QByteArray block = ParameterBlockFromFile(content);
        const DialogueEnding loaded = RunDialogue(DialogueKind::ParameterDownload, [&](DialogueHost& host) {
            return ParameterDownload(m_session, host, block).Run();
        });
        if (!RanToTheEnd(loaded))
            return {std::nullopt, m_status};
        const std::optional<QList<DriveParameter>> after = UploadDriveParameters();
        if (!after)
            return {std::nullopt, m_status};
        return {CompareParameters(*after, file.parameters), m_status};
    });
    connect(&compare, &CCompareDlg::CancelRequested, this, &CPELRIXDlg::CancelDialogue);
    compare.exec();
    if (written)
        RereadParameters();
}

void CPELRIXDlg::RereadParameters()
{
    if (CTabPage* page = CurrentPage(); page && m_session.IsOpen())
        page->UploadParameters();
}

Backup CPELRIXDlg::BackUpBlock(const QString& block)
{
    if (block.isEmpty())
        return {true, QStringLiteral("驅動器沒有回應參數區塊，參數沒有備份")};
    return KeepBackup(BytesOfViewText(block));
}

Backup CPELRIXDlg::KeepBackup(QByteArrayView block)
{
    const KeptBackup kept = KeepDriveBlock(block, QStringLiteral("COM%1").arg(m_session.Settings().portNumber));
    if (kept.ok) {
        const QString note = QStringLiteral("參數已備份到 %1").arg(kept.path);
        DebugOutput(note);
        ShowStatus(note);
        return {true, note};
    }
    DebugOutput(QStringLiteral("no backup: %1").arg(kept.problem));
    if (Shell::Current().AskToGoOn(this, QStringLiteral("參數無法備份：%1\n\n不備份就繼續嗎？").arg(kept.problem),
                                   QStringLiteral("不備份，繼續"), QStringLiteral("停止")))
        return {true, QStringLiteral("參數沒有備份：%1").arg(kept.problem)};
    ShowStatus(QStringLiteral("已停止：參數無法備份（%1）").arg(kept.problem));
    return {false, {}};
}
