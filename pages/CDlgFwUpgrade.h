#pragma once

#include "core/DialogueEnding.h"
#include "core/FirmwareUpdate.h"
#include "platform/TimerHost.h"

#include <QDialog>

class PageHost;
class QLabel;
class QProgressBar;
class QPushButton;

// The drive firmware update: after the user chooses an Intel-HEX file, which
// is checked whole before anything is sent, the port is reopened at 38400
// baud with XON/XOFF and an empty line is sent every step until the drive's
// loader answers; then it is confirmed twice, the file goes out a line at a
// time and the drive gets up to 20 minutes to report the end. Escape, or the
// cancel button, stops it at any time. The update runs as a dialogue of the
// window that holds the page; the box only shows it.
class CDlgFwUpgrade : public QDialog {
    Q_OBJECT

public:
    static constexpr int TIMER_FW_STEP = 1000;
    // How long the drive has to report the end of the transfer.
    static constexpr int kFinishWaitMs = FirmwareUpdate::kFinishWaitMs;

    // `note` goes with the update's ending in the status line (what became
    // of the parameters' backup).
    CDlgFwUpgrade(QWidget* parent, PageHost* owner, int finishWaitMs = kFinishWaitMs, QString note = {});

    // Shows the file choice, then the box, modal to its window, and returns
    // at once; the box ends (finished) with the update, and the window then
    // shows the port as it is.
    void Start();

protected:
    void reject() override;

private:
    void OnInitDialog();
    void OnTimer(int id);
    void FirmwareStep();
    void ShowProgress(DialogueHost::Stage stage, qsizetype sent, qsizetype total);
    void ShowEnding(DialogueEnding ending, bool loaderReached, bool fileSent);
    // The box's last word: the reboot asked for, or what the loader was left with.
    void Finish(DialogueEnding ending, bool loaderReached, bool fileSent);
    void EndLater();

    PageHost* m_owner;
    int m_finishWaitMs;
    QString m_note;
    QByteArray m_firmware;
    bool m_running = false;
    QLabel* m_status;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    TimerHost m_timers;
};
