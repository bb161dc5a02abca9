// The main window running the drive dialogues: one at a time, with every
// control that sends locked meanwhile, a way to cancel, and an ending shown.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/WindowHost.h"
#include "platform/DebugOutput.h"
#include "platform/TabControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

using namespace ids::mainwin;

DialogueEnding CPELRIXDlg::RunDialogue(DialogueKind kind, const Run& run, const ProgressShown& progress,
                                       const QString& note)
{
    if (m_dialogueRunning) {
        DebugOutput(EndingTrace(kind, DialogueEnding::Busy));
        return DialogueEnding::Busy;
    }
    m_dialogueRunning = true;
    m_stopRequested = false;
    LockForDialogue(true);
    WindowHost host(*this, kind, progress);
    const DialogueEnding ending = Running([&] { return run(host); });
    m_dialogueRunning = false;
    LockForDialogue(false);

    DebugOutput(EndingTrace(kind, ending));
    if (ending == DialogueEnding::DeviceLost)
        OnPortLost();  // the closed state at once, not only once the reader thread's report comes
    // A port that did not open already says so, and why. An upload that
    // brought the block leaves the status to whoever asked for it.
    const bool said = kind == DialogueKind::VersionQuery || ending == DialogueEnding::OpenFailed ||
                      (kind == DialogueKind::ParameterUpload && ending == DialogueEnding::Confirmed);
    if (!said) {
        QString text = EndingText(kind, ending, QStringLiteral("COM%1").arg(m_session.Settings().portNumber), host.Transfer());
        if (!note.isEmpty())
            text += QStringLiteral("（%1）").arg(note);
        ShowStatus(text);
        // Said again once the port is back, so that a reconnection does not hide it.
        if (ending == DialogueEnding::DeviceLost)
            m_lostEnding = text;
    }
    if (m_exitRequested && m_runs == 0)
        OnExit();
    return ending;
}

DialogueEnding CPELRIXDlg::RunQuery(const Run& run)
{
    if (m_dialogueRunning)
        return DialogueEnding::Busy;  // its question would come between the dialogue's lines
    WindowHost host(*this);
    const DialogueEnding ending = Running([&] { return run(host); });
    if (m_exitRequested && m_runs == 0)
        OnExit();
    return ending;
}

DialogueEnding CPELRIXDlg::Running(const std::function<DialogueEnding()>& run)
{
    ++m_runs;
    const DialogueEnding ending = run();
    --m_runs;
    return ending;
}

void CPELRIXDlg::CancelDialogue()
{
    if (m_dialogueRunning || m_portOpening)
        m_stopRequested = true;
}

// The window keeps painting and its receive view keeps filling; what could
// put bytes on the line or change what the dialogue waits in is locked. The
// open/close button stays: closing the port stops the dialogue.
void CPELRIXDlg::LockForDialogue(bool lock)
{
    m_tabCtrl->setEnabled(!lock);
    m_menuBar->setEnabled(!lock);
    m_sendBox->setEnabled(!lock);
    Control(this, kAutoSendPeriod)->setEnabled(!lock);
    Control(this, kSend)->setEnabled(!lock && m_session.IsOpen());
    Control(this, kAutoSend)->setEnabled(!lock && m_session.IsOpen());
    Control(this, kCancelDialogue)->setVisible(lock);
}
