#include "core/Dialogue.h"

#include "core/FilePieces.h"
#include "core/Session.h"
#include "platform/DebugOutput.h"

#include <QString>


namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSlice = std::chrono::milliseconds(10);
constexpr auto kLineInterval = std::chrono::milliseconds(20);

}  // namespace

Dialogue::Dialogue(Session& session, DialogueHost& host)
    : m_session(session),
      m_host(host),
      m_opening(session.Opening()),
      m_writesCut(session.WritesCut()),
      m_needsPort(session.IsOpen())
{
}

bool Dialogue::GoesOn()
{
    if (m_stopped)
        return false;
    if (m_needsPort && m_session.DeviceLost())
        m_stopped = DialogueEnding::DeviceLost;
    else if (m_needsPort && (m_session.Opening() != m_opening || !m_session.IsOpen()))
        m_stopped = DialogueEnding::PortClosed;
    else if (m_session.WritesCut() != m_writesCut)
        m_stopped = DialogueEnding::WriteCutShort;
    else if (m_host.StopRequested())
        m_stopped = DialogueEnding::Cancelled;
    return !m_stopped;
}

bool Dialogue::Slice(Clock::time_point until)
{
    m_host.WaitSlice(until);
    return GoesOn();
}

void Dialogue::NoteAsked()
{
    m_askedAt = m_session.Received().End();
}

bool Dialogue::Command(QByteArrayView text)
{
    if (!GoesOn())
        return false;
    NoteAsked();
    m_host.SendCommand(text);
    NoteSentCommands(m_sent, text);
    return true;
}

bool Dialogue::Write(QByteArrayView data)
{
    if (!GoesOn())
        return false;
    NoteAsked();
    m_session.Write(data);
    NoteSentCommands(m_sent, data);
    return true;
}

bool Dialogue::WriteData(const QByteArray& data)
{
    if (!GoesOn())
        return false;
    NoteAsked();
    m_session.Write(data);
    const qsizetype lines = SplitAfterLineFeeds(data).size();
    NoteSentData(m_sent, lines, lines);
    m_dataSent = true;
    return true;
}

// Each slice ends 10 ms after the one before began, so a long pause does not
// drift by the time the host spends working.
bool Dialogue::Pause(int milliseconds)
{
    const auto start = Clock::now();
    for (int slice = 1; slice <= milliseconds / 10; ++slice) {
        if (!Slice(start + slice * kSlice))
            return false;
    }
    return GoesOn();
}

// A prompt that came before the wait began counts too: every byte held since
// the last emptying does, a NUL among them. The session's search keeps
// where each prompt stands from look to look, so a look costs only what came
// since the last one.
bool Dialogue::Await(QByteArrayView prompt, int timeoutMs, bool* found)
{
    if (found)
        *found = false;
    if (timeoutMs < 0)
        return GoesOn();
    for (int cycle = 0; cycle <= timeoutMs / 100; ++cycle) {
        if (!Pause(100))
            return false;
        if (m_session.Prompts().Holds(prompt)) {
            if (found)
                *found = true;
            return true;
        }
    }
    return true;
}

bool Dialogue::Expect(QByteArrayView prompt, int timeoutMs, bool* came)
{
    return AwaitNoting(prompt, timeoutMs, came, true);
}

bool Dialogue::AwaitEnd(QByteArrayView prompt, int timeoutMs, bool* came)
{
    return AwaitNoting(prompt, timeoutMs, came, false);
}

bool Dialogue::AwaitNoting(QByteArrayView prompt, int timeoutMs, bool* came, bool mayStop)
{
    bool found = false;
    if (came)
        *came = false;
    if (!Await(prompt, timeoutMs, &found))
        return false;
    if (came)
        *came = found;
    if (found)
        return true;
    const MissingPrompt missing{prompt.toByteArray(), timeoutMs, m_session.Received().End() - m_askedAt, m_dataSent,
                                m_sent};
    if (m_host.PromptMissing(missing) && mayStop) {
        m_stopped = DialogueEnding::PromptMissing;
        return false;
    }
    return true;
}

bool Dialogue::SendFile(const QByteArray& file)
{
    if (!GoesOn())
        return false;
    const QList<QByteArray> pieces = SplitAfterLineFeeds(file);
    NoteAsked();
    NoteSentData(m_sent, 0, pieces.size());
    m_session.WritePaced(pieces, kLineInterval);
    qsizetype shown = 0;
    // Every line is reported as it goes out, also when several went out
    // within one slice.
    const auto showSent = [&] {
        for (const qsizetype sent = m_session.PacedWritten(); shown < sent;) {
            if (pieces[shown].endsWith('\n'))
                DebugOutput(QString::fromLatin1(pieces[shown]).trimmed());
            m_host.Progress(DialogueHost::Stage::SendingData, ++shown, pieces.size());
            NoteSentData(m_sent, shown, pieces.size());
        }
    };
    m_host.Progress(DialogueHost::Stage::SendingData, 0, pieces.size());
    while (shown < pieces.size()) {
        if (!Slice(Clock::now() + kSlice)) {
            // The host's last word on the file is how much of it went out.
            m_session.DropPaced();
            showSent();
            return false;
        }
        showSent();
    }
    m_dataSent = true;
    m_host.Progress(DialogueHost::Stage::WaitingForConfirmation, 0, 0);
    return true;
}

bool Dialogue::Reopen(int baud)
{
    if (!GoesOn())
        return false;
    if (!m_host.Reopen(baud)) {
        m_stopped = DialogueEnding::OpenFailed;
        return false;
    }
    // Without the new number, GoesOn would take this reopening for a port closed under the
    // dialogue.
    m_opening = m_session.Opening();
    m_needsPort = true;
    return GoesOn();
}

void Dialogue::EmptyReceived()
{
    m_host.EmptyReceived();
}

DialogueEnding Dialogue::Stopped() const
{
    // The fallback also answers when nothing has stopped, so ask only after a step returned false.
    return m_stopped.value_or(DialogueEnding::Cancelled);
}
