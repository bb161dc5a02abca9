// The main window's parameter tools: the drive's parameters kept in a file,
// compared with a file and written from it, and backed up before the drive's
// parameters are put at risk.

#include "app/CCompareDlg.h"
#include "app/CPELRIXDlg.h"
#include "core/FileReplacing.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ParameterUpload.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

namespace {

// A drive that does not answer a backup's question is most likely in its
// loader already: the update that follows should not wait long for it.
constexpr int kBackupAnswerMs = 3000;

}  // namespace

std::optional<QList<DriveParameter>> CPELRIXDlg::UploadDriveParameters(int timeoutMs)
{
    QByteArray block;
    const DialogueEnding ending = RunDialogue(DialogueKind::ParameterUpload, [&](DialogueHost& host) {
        ParameterUpload upload(m_session, host, timeoutMs);
        const DialogueEnding result = upload.Run();
        block = upload.Block();
        return result;
    });
    if (ending != DialogueEnding::Confirmed)
        return std::nullopt;
    const ParameterListReading reading = ReadParameterList(block);
    if (!reading.ok) {
        ShowStatus(QStringLiteral("驅動器的回應不是參數區塊：%1").arg(reading.problem));
        return std::nullopt;
    }
    return reading.parameters;
}

// The block the pages last received, or the drive's own when there is none.
void CPELRIXDlg::OnSaveDriveParameters()
{
    QList<DriveParameter> parameters = ReadParameterList(m_lastBlock.toLatin1()).parameters;
    if (parameters.isEmpty()) {
        const std::optional<QList<DriveParameter>> uploaded = UploadDriveParameters();
        if (!uploaded)
            return;
        parameters = *uploaded;
    }
    Shell::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.proposedName = QStringLiteral("COM%1-參數.txt").arg(m_session.Settings().portNumber);
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (!ReplaceFile(path, ParameterBlockText(parameters), &error)) {
        Shell::Current().ShowMessage(this, QStringLiteral("無法儲存 %1\n%2").arg(path, error));
        return;
    }
    ShowStatus(QStringLiteral("%1 個參數已存入 %2").arg(parameters.size()).arg(path));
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
    CCompareDlg compare(this, path, CompareParameters(*drive, file.parameters),
                        [&]() -> std::optional<QList<ParameterDifference>> {
                            const QByteArray block = ParameterBlockFromFile(content);
                            const DialogueEnding loaded = RunDialogue(DialogueKind::ParameterDownload, [&](DialogueHost& host) {
                                return ParameterDownload(m_session, host, block).Run();
                            });
                            if (!RanToTheEnd(loaded))
                                return std::nullopt;
                            const std::optional<QList<DriveParameter>> after = UploadDriveParameters();
                            if (!after)
                                return std::nullopt;
                            return CompareParameters(*after, file.parameters);
                        });
    compare.exec();
}

// The next ending shown names the backup, so it is seen after the update or
// the setup it was made for.
void CPELRIXDlg::BackUpParameters()
{
    if (!m_session.IsOpen()) {
        m_endingNote = QStringLiteral("未連線，參數沒有備份");
        return;
    }
    const std::optional<QList<DriveParameter>> parameters = UploadDriveParameters(kBackupAnswerMs);
    if (!parameters) {
        m_endingNote = QStringLiteral("驅動器沒有回應參數區塊，參數沒有備份");
        return;
    }
    QString path;
    QString error;
    if (SaveBackup(ParameterBlockText(*parameters), QStringLiteral("COM%1").arg(m_session.Settings().portNumber), &path, &error))
        m_endingNote = QStringLiteral("參數已備份到 %1").arg(path);
    else
        m_endingNote = QStringLiteral("參數備份失敗：%1").arg(error);
    DebugOutput(m_endingNote);
    ShowStatus(m_endingNote);
}
