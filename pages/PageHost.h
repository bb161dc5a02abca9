#pragma once

#include "core/DialogueEnding.h"
#include "core/DialogueHost.h"
#include "core/DialogueRunner.h"

#include <QString>

#include <functional>

class ComboList;
class QWidget;
class Session;

// What became of the backup made before an action that puts the drive's
// parameters at risk: whether the action goes on, and what its ending says of
// the backup (where it went, or why there is none).
struct Backup {
    bool goOn = true;
    QString note;
};

// What the pages need from the window that holds them. The pages know
// nothing of the window itself: it hands each page and jog button this
// interface.
class PageHost {
public:
    using Job = DialogueRunner::Job;
    using Done = DialogueRunner::Done;
    using ProgressShown = DialogueRunner::ProgressShown;

    // A page's command: goes out once, after everything sent before, and is
    // counted with the terminal's sends; nothing goes out while no port is
    // open. The terminal's send box and AutoSend are left as they are.
    virtual void SendCommand(const QString& text) = 0;
    // Looks for the drive's parameter block from now on, every 100 ms, until
    // one comes; it goes to the page of the current tab.
    virtual void ArmReplyCapture() = 0;
    // Empties the received bytes and the receive view.
    virtual void EmptyReceived() = 0;
    // A line in the status line.
    virtual void ShowStatus(const QString& text) = 0;
    // Fills `list` with the COM names of the ports present.
    virtual void ListPorts(ComboList* list) = 0;
    // The port number the terminal has open; 0 when none.
    virtual int TerminalPort() const = 0;
    virtual Session& DriveSession() = 0;

    // Starts a drive dialogue and returns at once. The job runs on the
    // dialogues' own thread: it may use the session and what it captured,
    // nothing of a window. One at a time: while it runs, every control that
    // sends is locked and the user can cancel it; its ending goes to the
    // status line, with `note` after it (`progress`, when given, hears its
    // progress instead of the status line), and then to `done`. False, with
    // nothing started and `done` never called, when it cannot start (another
    // runs; for the firmware update, a port that cannot be had, said in the
    // status line).
    virtual bool StartDialogue(DialogueKind kind, Job job, Done done = {}, ProgressShown progress = {},
                               const QString& note = {}) = 0;
    // A page's own short exchange with the drive (the version query): it
    // locks nothing and shows no ending; a dialogue started meanwhile stops
    // it, and so does the port going away. False while a dialogue runs.
    virtual bool StartQuery(Job job, Done done) = 0;
    // Asks the running dialogue to stop at its next step.
    virtual void CancelDialogue() = 0;

    // The motion page's transfers: a file chosen, then its dialogue.
    virtual void DownloadParameters() = 0;
    virtual void DownloadProgram() = 0;
    // Keeps the drive's parameter block a page holds (read when the page was
    // shown) in a dated backup file before the parameters are put at risk,
    // with nothing sent to the drive. The action stops, when the user says
    // so, when the file cannot be written; a page that holds no block (the
    // drive never answered) lets it go on without a backup.
    virtual Backup BackUpBlock(const QString& block) = 0;
    // Before the firmware update: the port closed as the open/close button
    // closes it, when it is open.
    virtual void ClosePortForUpdate() = 0;
    // After it: the COM group shows the port as it now is (open at the
    // loader's speed, or closed).
    virtual void ShowPortState() = 0;
    // The window dialogs of the pages belong to.
    virtual QWidget* DialogParent() = 0;

protected:
    ~PageHost() = default;
};
