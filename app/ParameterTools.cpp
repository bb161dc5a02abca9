// The main window's parameter tools: the drive's parameters kept in a file,
// compared with a file and written from it, and backed up before the drive's
// parameters are put at risk.

#include "app/CCompareDlg.h"
#include "app/CPELRIXDlg.h"
#include "app/ViewText.h"
#include "core/DriveParameters.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QPointer>

#include <memory>

bool CPELRIXDlg::StartReadingParameters(std::function<void(const std::optional<QList<DriveParameter>>& parameters)> then)
{
    auto read = std::make_shared<ParameterRead>();
    return StartDialogue(
        DialogueKind::ParameterUpload,
        [this, read](DialogueHost& host) { return ReadParameters(m_session, host, read.get()); },
        [this, read, then = std::move(then)](const DialogueOutcome& outcome) {
            // An ending other than a block is in the status line already.
            if (!read->ok && outcome.ending == DialogueEnding::Confirmed)
                ShowStatus(ParameterReadFailure(outcome, *read));
            then(read->ok ? std::optional(read->parameters) : std::nullopt);
        });
}

// The drive is asked for its block, so that the file holds what the drive
// holds now, whatever was written since the pages last read it.
void CPELRIXDlg::OnSaveDriveParameters()
{
    StartReadingParameters([this](const std::optional<QList<DriveParameter>>& parameters) {
        if (!parameters)
            return;
        Shell::FileRequest request;
        request.save = true;
        request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
        request.proposedName = tr("COM%1-參數.txt").arg(m_session.Settings().portNumber);
        request.kind = QStringLiteral("parameters");
        const QString path = Shell::Choose(this, request);
        if (path.isEmpty())
            return;
        const ParametersSaved saved = SaveParameters(*parameters, path);
        if (!saved.ok)
            Shell::Current().ShowMessage(this, saved.text);
        ShowStatus(saved.text);
    });
}

// The compare window is the user's: it stays open, window-modal, while its
// write runs as dialogues of the window.
void CPELRIXDlg::OnCompareWithFile()
{
    const std::optional<ChosenFile> chosen = ChooseTransferFile(DialogueKind::ParameterDownload);
    if (!chosen)
        return;
    const ParameterListReading file = ReadParameterList(chosen->content);
    if (!file.ok) {
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(chosen->path, file.problem));
        return;
    }
    StartReadingParameters([this, path = chosen->path, content = chosen->content,
                            fileParameters = file.parameters](const std::optional<QList<DriveParameter>>& drive) {
        if (!drive)
            return;
        auto* compare = new CCompareDlg(this, path, CompareParameters(*drive, fileParameters));
        compare->setAttribute(Qt::WA_DeleteOnClose);
        auto written = std::make_shared<bool>(false);
        connect(compare, &CCompareDlg::WriteRequested, this, [this, compare, written, content, fileParameters] {
            *written = true;
            WriteCompared(compare, content, fileParameters);
        });
        connect(compare, &CCompareDlg::CancelRequested, this, &CPELRIXDlg::CancelDialogue);
        connect(compare, &QDialog::finished, this, [this, written] {
            if (*written)
                RereadParameters();
        });
        compare->open();
    });
}

void CPELRIXDlg::WriteCompared(CCompareDlg* compare, const QByteArray& content, const QList<DriveParameter>& file)
{
    const QPointer<CCompareDlg> box(compare);
    const auto show = [box](const CCompareDlg::WriteOutcome& outcome) {
        if (box)
            box->ShowWritten(outcome);
    };
    const QByteArray block = ParameterBlockFromFile(content);
    const bool started = StartDialogue(
        DialogueKind::ParameterDownload,
        [this, block](DialogueHost& host) { return ParameterDownload(m_session, host, block).Run(); },
        [this, show, file](const DialogueOutcome& loaded) {
            if (!RanToTheEnd(loaded.ending)) {
                show({std::nullopt, loaded.text});
                return;
            }
            const bool reading = StartReadingParameters(
                [this, show, file, downloaded = loaded.text](const std::optional<QList<DriveParameter>>& after) {
                    if (!after) {
                        show({std::nullopt, m_status->Text()});
                        return;
                    }
                    // The status says what the download wrote came back, as
                    // korvant-cli's --verify does; the window shows every
                    // parameter that still differs from the file.
                    const VerifiedParameters verified = ParametersToVerify(file, false);
                    const QList<ParameterDifference> written = CompareParameters(*after, verified.compared);
                    ShowStatus(VerifiedText(downloaded, ComparisonSummary(written, verified.compared.size()) +
                                                            NotComparedNote(verified.notCompared)));
                    show({CompareParameters(*after, file), m_status->Text()});
                });
            if (!reading)
                show({std::nullopt, loaded.text});
        });
    if (!started)
        show({std::nullopt, EndingText(DialogueKind::ParameterDownload, DialogueEnding::Busy)});
}

// While a dialogue runs the page's question would not go out: it is asked
// once the dialogue has ended (the compare window closed during its write).
void CPELRIXDlg::RereadParameters()
{
    if (m_runner.Running()) {
        m_rereadAfterRun = true;
        return;
    }
    if (CTabPage* page = CurrentPage(); page && m_session.IsOpen())
        page->UploadParameters();
}

Backup CPELRIXDlg::BackUpBlock(const QString& block)
{
    if (block.isEmpty())
        return {true, NoBlockToBackUpNote()};
    return KeepBackup(BytesOfViewText(block));
}

Backup CPELRIXDlg::KeepBackup(QByteArrayView block)
{
    const KeptBackup kept = KeepDriveBlock(block, QStringLiteral("COM%1").arg(m_session.Settings().portNumber));
    if (kept.ok) {
        const QString note = BackupKeptNote(kept.path);
        DebugOutput(note);
        ShowStatus(note);
        return {true, note};
    }
    DebugOutput(QStringLiteral("no backup: %1").arg(kept.problem));
    if (Shell::Current().AskToGoOn(this, BackupFailedText(kept.problem) + tr("\n\n不備份就繼續嗎？"),
                                   tr("不備份，繼續"), tr("停止")))
        return {true, tr("參數沒有備份：%1").arg(kept.problem)};
    ShowStatus(tr("已停止：參數無法備份（%1）").arg(kept.problem));
    return {false, {}};
}
