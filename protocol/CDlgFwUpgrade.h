#pragma once

#include "platform/TimerHost.h"

#include <QDialog>

class CPELRIXDlg;
class QLabel;
class QProgressBar;

// The drive firmware update: after the user chooses an Intel-HEX file, the
// port is reopened at 38400 baud with XON/XOFF and an empty line is sent every
// step until the drive's loader answers; then it is confirmed twice, the file
// goes out a line at a time and the drive gets up to 20 minutes to report the
// end. Escape ends the dialog between steps, never inside one.
class CDlgFwUpgrade : public QDialog {
public:
    static constexpr int TIMER_FW_STEP = 1000;
    // How long the drive has to report the end of the transfer.
    static constexpr int kFinishWaitMs = 1200000;

    CDlgFwUpgrade(QWidget* parent, CPELRIXDlg* owner, int finishWaitMs = kFinishWaitMs);

    // Shows the file choice, then runs modally until the update ends.
    int Run();

protected:
    void reject() override;

private:
    void OnInitDialog();
    void OnTimer(int id);
    void FirmwareStep();
    void EndLater();

    CPELRIXDlg* m_owner;
    int m_finishWaitMs;
    QString m_path;
    int m_reopenCounter = 0;
    bool m_inStep = false;
    QLabel* m_status;
    QProgressBar* m_progress;
    TimerHost m_timers;
};
