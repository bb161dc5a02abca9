// The main window starting the drive dialogues: one at a time on the
// dialogues' thread, with every control that sends locked meanwhile, a way
// to cancel, and an ending shown once it comes back.

#include "app/CPELRIXDlg.h"
#include "app/PortPanel.h"
#include "app/TerminalPanel.h"
#include "core/NetworkFailure.h"
#include "platform/DebugOutput.h"
#include "platform/TabControl.h"

#include <QMenuBar>

using namespace ids::mainwin;

bool CPELRIXDlg::StartDialogue(DialogueKind kind, Job job, Done done, ProgressShown progress, const QString& note)
{
    if (m_exitRequested)
        return false;
    DialogueRunner::Request request;
    request.kind = kind;
    request.job = std::move(job);
    request.note = note;
    request.port = QStringLiteral("COM%1").arg(m_session.Settings().portNumber);
    if (kind == DialogueKind::FirmwareUpdate) {
        // The loader's line is opened from the COM group, as the user left it.
        const std::optional<PortSettings> chosen = m_ports->ChosenSettings();
        if (!chosen)
            return false;
        request.reopenFrom = *chosen;
        request.port = QStringLiteral("COM%1").arg(chosen->portNumber);
    }
    request.progress = progress ? std::move(progress) : [this, kind](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
        ShowDialogueProgress(kind, stage, sent, total);
    };
    request.done = [this, done = std::move(done)](const DialogueOutcome& outcome) {
        EndDialogue(outcome);
        if (done)
            done(outcome);
        AfterRun();
    };
    if (!m_runner.Start(std::move(request))) {
        if (!m_runner.StartFailure().isEmpty())
            ShowStatus(tr("沒有開始：系統無法啟動它的執行緒（%1）").arg(m_runner.StartFailure()));
        return false;
    }
    m_dialogueRunning = true;
    if (kind != DialogueKind::PortOpening)
        m_ports->StopWatching();  // the dialogue owns the port now
    LockForDialogue(true);
    return true;
}

bool CPELRIXDlg::StartQuery(Job job, Done done)
{
    if (m_exitRequested || m_dialogueRunning)
        return false;  // its question would come between the dialogue's lines
    DialogueRunner::Request request;
    request.kind = DialogueKind::VersionQuery;
    request.job = std::move(job);
    request.yields = true;
    request.done = [this, done = std::move(done)](const DialogueOutcome& outcome) {
        if (done)
            done(outcome);
        AfterRun();
    };
    return m_runner.Start(std::move(request));
}

// What the dialogue left to the window: the controls back, a lost port in
// the closed state, a close the user asked for meanwhile, and the ending in
// the status line, after what they say.
void CPELRIXDlg::EndDialogue(const DialogueOutcome& outcome)
{
    m_dialogueRunning = false;
    LockForDialogue(false);
    m_status->EndProgress();
    m_ports->TakeBack();
    // A port that did not open already says so, and why. An upload that
    // brought the block leaves the status to whoever asked for it.
    // An open says its own ending.
    const bool said = outcome.ending == DialogueEnding::OpenFailed || outcome.kind == DialogueKind::PortOpening ||
                      (outcome.kind == DialogueKind::ParameterUpload && outcome.ending == DialogueEnding::Confirmed);
    if (said)
        return;
    ShowStatus(outcome.text);
    // Said again once the port is back, so that a reconnection does not hide it.
    if (outcome.ending == DialogueEnding::DeviceLost) {
        m_ports->KeepLostEnding(outcome.text);
        m_status->Explain(LostConnectionText(m_session.Port()));
    }
}

// While a dialogue or query runs the port is its own: what the user or the
// reader thread asked of it meanwhile is done once it has ended.
void CPELRIXDlg::AfterRun()
{
    m_ports->TakeBack();
    if (m_runner.Running())
        return;
    if (m_exitRequested)
        OnExit();
    else if (std::exchange(m_rereadAfterRun, false))
        RereadParameters();
}

void CPELRIXDlg::CancelDialogue()
{
    if (m_dialogueRunning)
        m_runner.Cancel();
}

// A program's lines in the status line; the loader's reopenings in the COM
// group (see OnPortReopened).
void CPELRIXDlg::ShowDialogueProgress(DialogueKind kind, DialogueHost::Stage stage, qsizetype sent, qsizetype total)
{
    if (kind != DialogueKind::ProgramDownload)
        return;
    if (stage == DialogueHost::Stage::SendingData && sent > 0)
        m_status->ShowProgress(tr("程式下載中 %1/%2").arg(sent).arg(total));
    else if (stage == DialogueHost::Stage::WaitingForConfirmation)
        m_status->EndProgress();
}

// The window keeps painting and its receive view keeps filling; what could
// put bytes on the line or change what the dialogue waits in is locked. The
// open/close button stays: closing the port stops the dialogue.
void CPELRIXDlg::LockForDialogue(bool lock)
{
    m_tabCtrl->setEnabled(!lock);
    m_menuBar->setEnabled(!lock);
    m_terminal->Lock(lock);
    Control(this, kCancelDialogue)->setVisible(lock);
}
