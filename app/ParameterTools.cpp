/*
 * Reads the drive's parameters, saves them to a text file or compares them with one, writes a
 * compared file into the drive and checks it by reading back, and keeps a backup of a block. Both
 * menu tools go through StartReadingParameters, whose result arrives in a callback after the
 * starting function has returned, so what a later step needs is captured by value or held in a
 * shared pointer. The status line also carries data: a step shows its message there first, and
 * WriteCompared then takes that text for the compare window.
 */
#include "app/ParameterTools.h"

#include "app/CCompareDlg.h"
#include "app/StatusLine.h"
#include "app/Transfers.h"
#include "app/ViewText.h"
#include "core/DriveParameters.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/Session.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QMenu>
#include <QPointer>

#include <memory>

// The window is also the QObject parent, so it deletes this object. Both hooks must be set, as
// they are called without a check for an empty function.
ParameterTools::ParameterTools(QWidget* window, Session& session, PageHost& host, StatusLine& status,
                               Transfers& transfers, Hooks hooks)
    : QObject(window), m_window(window), m_session(session), m_host(host), m_status(status), m_transfers(transfers),
      m_hooks(std::move(hooks))
{
}

void ParameterTools::AddTo(QMenu* menu)
{
    for (const auto& [id, text, run] :
         {std::tuple{kSaveDriveParametersCommand, tr("儲存驅動器參數…"), &ParameterTools::OnSaveDriveParameters},
          std::tuple{kCompareWithFileCommand, tr("與檔案比較…"), &ParameterTools::OnCompareWithFile}}) {
        QAction* action = menu->addAction(text);
        // The command number in decimal, "32900" for saving, is the name the action can be found
        // by.
        action->setObjectName(QString::number(id));
        // `run` is copied because the table it comes from is gone after the loop; the test for a
        // running dialogue is made at each click, not when the menu is built.
        connect(action, &QAction::triggered, this, [this, run = run] {
            if (!m_hooks.dialogueRunning())
                (this->*run)();
        });
    }
}

bool ParameterTools::StartReadingParameters(
    std::function<void(const std::optional<QList<DriveParameter>>& parameters)> then)
{
    // Shared by the job that fills it and the ending that reads it, both of which outlive this
    // call.
    auto read = std::make_shared<ParameterRead>();
    return m_host.StartDialogue(
        DialogueKind::ParameterUpload,
        [this, read](DialogueHost& host) { return ReadParameters(m_session, host, read.get()); },
        [this, read, then = std::move(then)](const DialogueOutcome& outcome) {
            // An ending other than a block is in the status line already.
            if (!read->ok && outcome.ending == DialogueEnding::Confirmed)
                m_status.Show(ParameterReadFailure(outcome, *read));
            // Called after the status line is set, since WriteCompared's callback reads the reason
            // for a failure from there.
            then(read->ok ? std::optional(read->parameters) : std::nullopt);
        });
}

// The drive is asked for its block, so that the file holds what the drive
// holds now, whatever was written since the pages last read it.
void ParameterTools::OnSaveDriveParameters()
{
    StartReadingParameters([this](const std::optional<QList<DriveParameter>>& parameters) {
        if (!parameters)
            return;
        Shell::FileRequest request;
        request.save = true;
        request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
        // With port 3 open the proposed name is "COM3-參數.txt".
        request.proposedName = tr("COM%1-參數.txt").arg(m_session.Settings().portNumber);
        request.kind = QStringLiteral("parameters");
        const QString path = Shell::Choose(m_window, request);
        if (path.isEmpty())
            return;
        const ParametersSaved saved = SaveParameters(*parameters, path);
        if (!saved.ok)
            Shell::Current().ShowMessage(m_window, saved.text);
        m_status.Show(saved.text);
    });
}

// The compare window is the user's: it stays open, window-modal, while its
// write runs as dialogues of the window.
void ParameterTools::OnCompareWithFile()
{
    const std::optional<Transfers::ChosenFile> chosen = m_transfers.ChooseTransferFile(DialogueKind::ParameterDownload);
    if (!chosen)
        return;
    const ParameterListReading file = ReadParameterList(chosen->content);
    // The file is checked before the drive is asked, so an unreadable one costs no dialogue.
    if (!file.ok) {
        Shell::Current().ShowMessage(m_window, QStringLiteral("%1\n%2").arg(chosen->path, file.problem));
        return;
    }
    // Both forms of the file go along: the raw content is what gets written, the parsed list is
    // what gets compared.
    StartReadingParameters([this, path = chosen->path, content = chosen->content,
                            fileParameters = file.parameters](const std::optional<QList<DriveParameter>>& drive) {
        if (!drive)
            return;
        auto* compare = new CCompareDlg(m_window, path, CompareParameters(*drive, fileParameters));
        compare->setAttribute(Qt::WA_DeleteOnClose);
        // Set when a write is asked for, not when it succeeds: a write that stopped part way may
        // have changed the drive, so closing the window rereads then too.
        auto written = std::make_shared<bool>(false);
        connect(compare, &CCompareDlg::WriteRequested, this, [this, compare, written, content, fileParameters] {
            *written = true;
            WriteCompared(compare, content, fileParameters);
        });
        connect(compare, &CCompareDlg::CancelRequested, this, [this] { m_host.CancelDialogue(); });
        connect(compare, &QDialog::finished, this, [this, written] {
            if (*written)
                m_hooks.reread();
        });
        // Returns at once; the window lives on the heap and deletes itself when closed.
        compare->open();
    });
}

void ParameterTools::WriteCompared(CCompareDlg* compare, const QByteArray& content, const QList<DriveParameter>& file)
{
    // The window may be gone before the dialogues end; the guarded pointer turns null then and the
    // outcome is dropped.
    const QPointer<CCompareDlg> box(compare);
    const auto show = [box](const CCompareDlg::WriteOutcome& outcome) {
        if (box)
            box->ShowWritten(outcome);
    };
    const QByteArray block = ParameterBlockFromFile(content);
    const bool started = m_host.StartDialogue(
        DialogueKind::ParameterDownload,
        [this, block](DialogueHost& host) { return ParameterDownload(m_session, host, block).Run(); },
        [this, show, file](const DialogueOutcome& loaded) {
            // After a download that did not run to its end nothing is read back, and the window
            // gets the ending's text without a list of differences.
            if (!RanToTheEnd(loaded.ending)) {
                show({std::nullopt, loaded.text});
                return;
            }
            const bool reading = StartReadingParameters(
                [this, show, file, downloaded = loaded.text](const std::optional<QList<DriveParameter>>& after) {
                    if (!after) {
                        show({std::nullopt, m_status.Text()});
                        return;
                    }
                    // The status says what the download wrote came back, as
                    // korvant-cli's --verify does; the window shows every
                    // parameter that still differs from the file.
                    const VerifiedParameters verified = ParametersToVerify(file, false);
                    // This comparison covers just the parameters picked for verification and feeds
                    // the status line; the one for the window below takes the whole file, so the
                    // two can differ in number.
                    const QList<ParameterDifference> written = CompareParameters(*after, verified.compared);
                    m_status.Show(VerifiedText(downloaded, ComparisonSummary(written, verified.compared.size()) +
                                                               NotComparedNote(verified.notCompared)));
                    show({CompareParameters(*after, file), m_status.Text()});
                });
            // When the reading does not start its callback brings no answer, so the window is told
            // here, with the download's own text.
            if (!reading)
                show({std::nullopt, loaded.text});
        });
    if (!started)
        show({std::nullopt, EndingText(DialogueKind::ParameterDownload, DialogueEnding::Busy)});
}

// An empty block counts as success with a note, so the caller's action goes on.
Backup ParameterTools::BackUpBlock(const QString& block)
{
    if (block.isEmpty())
        return {true, NoBlockToBackUpNote()};
    return KeepBackup(BytesOfViewText(block));
}

// The first value returned says whether the action may go on, not whether a backup exists: it is
// also true when the user agrees to continue without one, and false only when the user stops.
Backup ParameterTools::KeepBackup(QByteArrayView block)
{
    const KeptBackup kept = KeepDriveBlock(block, QStringLiteral("COM%1").arg(m_session.Settings().portNumber));
    if (kept.ok) {
        const QString note = BackupKeptNote(kept.path);
        DebugOutput(note);
        m_status.Show(note);
        return {true, note};
    }
    DebugOutput(QStringLiteral("no backup: %1").arg(kept.problem));
    if (Shell::Current().AskToGoOn(m_window, BackupFailedText(kept.problem) + tr("\n\n不備份就繼續嗎？"),
                                   tr("不備份，繼續"), tr("停止")))
        return {true, tr("參數沒有備份：%1").arg(kept.problem)};
    m_status.Show(tr("已停止：參數無法備份（%1）").arg(kept.problem));
    return {false, {}};
}
