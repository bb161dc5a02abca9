#pragma once

#include "core/DialogueEnding.h"
#include "core/DialogueHost.h"
#include "pages/PageHost.h"

class CPELRIXDlg;

// The main window as the host of a drive dialogue: commands go out counted
// with the terminal's sends, waits keep the window's events going in 10 ms
// slices, and the progress shows in the status line (or where the one who
// started the dialogue shows it).
class WindowHost : public DialogueHost {
public:
    explicit WindowHost(CPELRIXDlg& window, DialogueKind kind = DialogueKind::VersionQuery,
                        PageHost::ProgressShown progress = {});

    void SendCommand(QByteArrayView text) override;
    void WaitSlice(std::chrono::steady_clock::time_point until) override;
    void EmptyReceived() override;
    void Progress(Stage stage, qsizetype sent, qsizetype total) override;
    bool StopRequested() override;
    bool Reopen(int baud) override;

    // How far the dialogue's file went out.
    TransferProgress Transfer() const { return m_transfer; }

private:
    CPELRIXDlg& m_window;
    DialogueKind m_kind;
    PageHost::ProgressShown m_progress;
    TransferProgress m_transfer;
};
