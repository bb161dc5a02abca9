// The main window's drive command channel: commands through the terminal's
// send action, waits for the drive's prompts, files sent a line at a time,
// and the capture of the parameter block for the page that asked for it.

#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "platform/DebugOutput.h"
#include "platform/MessagePump.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "protocol/FilePieces.h"
#include "serial/CSerialPort.h"

#include <QFile>
#include <QRadioButton>

void CPELRIXDlg::SendCommand(const QString& text)
{
    auto* ascii = Control<QRadioButton>(this, 1013);
    if (!ascii->isChecked()) {
        // Switched without converting: the hex text in the box is not the command's.
        ascii->setChecked(true);
        OnClearSend();
        m_sendBox->SetHexInput(false);
    }
    m_sendBox->SetWindowText(text);
    OnSend();
}

bool CPELRIXDlg::WaitForPrompt(const QByteArray& prompt, int timeoutMs)
{
    if (timeoutMs < 0)
        return false;
    const int cycles = timeoutMs / 100;
    for (int cycle = 0; cycle <= cycles; ++cycle) {
        WaitSlices(10);
        // Every byte counts, a NUL among them too.
        if (m_received.Size() > 0 && m_received.Contains(prompt))
            return true;
    }
    return false;
}

bool CPELRIXDlg::SendBlock(const QString& path, const std::function<void(qsizetype, qsizetype)>& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, file.errorString()));
        return false;
    }
    const QList<QByteArray> pieces = SplitAfterLineFeeds(file.readAll());
    file.close();
    // Each piece 20 ms after the one before: kept to a schedule, so a file of
    // thousands of lines takes no longer than that; after a stall (a handler
    // running inside a wait) the schedule starts again instead of catching up.
    using namespace std::chrono;
    auto due = steady_clock::now();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces[i];
        if (piece.endsWith('\n'))
            DebugOutput(QString::fromLatin1(piece).trimmed());
        due = std::max(due, steady_clock::now() - milliseconds(10)) + milliseconds(20);
        WaitUntil(due);
        m_serialPort->Write(piece.constData(), piece.size());
        if (progress)
            progress(i + 1, pieces.size());
    }
    return true;
}

void CPELRIXDlg::CaptureReplyBlock()
{
    if (!Control(this, 1017)->isEnabled()) {
        m_timers.KillTimer(TIMER_REPLY_BLOCK);
        return;
    }
    // The last "{" and the last "}" of what the view shows: an older block is
    // taken until a new one begins, and a new one only once it is complete.
    const qsizetype open = m_receiveView->LastIndexOf(u'{');
    const qsizetype close = m_receiveView->LastIndexOf(u'}');
    if (open < 0 || close < 0 || open > close)
        return;
    const QString block = m_receiveView->Mid(open, close - open + 1);
    m_timers.KillTimer(TIMER_REPLY_BLOCK);
    CTabPage* page = CurrentPage();
    if (page && page != &m_tab4)
        page->OnReplyBlock(block);
}
