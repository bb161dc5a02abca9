/*
 * Passes a dialogue's sends, waits and port changes on to the main window, and its progress to the
 * given callback or, without one, to the window for program downloads only.
 */
#include "app/WindowHost.h"

#include "app/CPELRIXDlg.h"

#include "platform/MessagePump.h"

WindowHost::WindowHost(CPELRIXDlg& window, DialogueKind kind, PageHost::ProgressShown progress)
    : m_window(window), m_kind(kind), m_progress(std::move(progress))
{
}

void WindowHost::SendCommand(QByteArrayView text)
{
    m_window.SendCounted(text);
}

void WindowHost::WaitSlice(std::chrono::steady_clock::time_point until)
{
    WaitSliceUntil(until);
}

void WindowHost::EmptyReceived()
{
    m_window.EmptyReceived();
}

void WindowHost::Progress(Stage stage, qsizetype sent, qsizetype total)
{
    // Recorded before the returns below, so that Transfer() answers whoever shows the progress;
    // other stages leave the last figures standing.
    if (stage == Stage::SendingData)
        m_transfer = {sent, total};
    if (m_progress) {
        m_progress(stage, sent, total);
        return;
    }
    if (m_kind != DialogueKind::ProgramDownload)
        return;
    if (stage == Stage::SendingData && sent > 0)
        m_window.ShowProgress(QStringLiteral("程式下載中 %1/%2").arg(sent).arg(total));
    else if (stage == Stage::WaitingForConfirmation)
        m_window.EndProgress();
}

bool WindowHost::StopRequested()
{
    // A request to exit the program counts as a stop too.
    return m_window.m_stopRequested || m_window.m_exitRequested;
}

bool WindowHost::Reopen(int baud)
{
    return m_window.ReopenPort(baud);
}
