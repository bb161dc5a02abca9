/*
 * Runs a dialogue's job either on the caller's thread (Run) or on one worker thread that takes
 * requests from a queue (Start). Both ways meet in Execute, which gives the job a Host, counts the
 * bytes received and builds the outcome. For queued requests, progress, reopenings and the outcome
 * are posted back through PostCall. The lock m_lock guards the queue and the busy flag and must be
 * free while a job runs, because the job's waits take it. The condition m_changed wakes the idle
 * worker as well as a job's wait.
 */
#include "core/DialogueRunner.h"

#include "core/Session.h"
#include "platform/DebugOutput.h"
#include "platform/QueuedCall.h"

#include <QCoreApplication>

#include <system_error>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(DialogueRunner)
};

} // namespace

QString OutcomeText(DialogueKind kind, DialogueEnding ending, bool answered, const QString& port,
                    TransferProgress transfer, const QList<MissingPrompt>& missing)
{
    // The last missing prompt is the one that stopped the dialogue; the host had gone on without
    // any before it.
    if (ending == DialogueEnding::PromptMissing && !missing.isEmpty())
        return PromptStopText(kind, missing.last());
    const QString text = ending == DialogueEnding::Unconfirmed && !answered
                             ? Words::tr("驅動器沒有回應（沒有收到任何位元組）")
                             : EndingText(kind, ending, port, transfer);
    return missing.isEmpty() ? text : text + Words::tr("，") + MissingPromptsText(missing);
}

// Lives for one Execute call and holds the request by reference, so it must not outlast it. It
// collects what the outcome needs later: the lines sent and the missing prompts.
class DialogueRunner::Host final : public DialogueHost {
public:
    Host(DialogueRunner& runner, const Request& request, bool queued)
        : m_runner(runner), m_request(request), m_queued(queued)
    {
    }

    void SendCommand(QByteArrayView text) override { m_runner.m_session.Send(text); }
    void WaitSlice(std::chrono::steady_clock::time_point until) override { m_runner.WaitUntil(until); }
    void EmptyReceived() override { m_runner.m_session.Received().Clear(); }
    void Progress(Stage stage, qsizetype sent, qsizetype total) override
    {
        // The other stages report 0 of 0, which would wipe the count: after 12 of 12 lines, the
        // wait for confirmation must leave 12 of 12 standing.
        if (stage == Stage::SendingData)
            m_transfer = {sent, total};
        m_runner.ShowProgress(m_request, m_queued, stage, sent, total);
    }
    bool StopRequested() override { return m_runner.Stopping(); }
    bool Reopen(int baud) override { return m_runner.Reopen(m_request, m_queued, baud); }
    bool PromptMissing(const MissingPrompt& missing) override
    {
        m_missing << missing;
        return m_request.stopsAtMissingPrompt;
    }

    TransferProgress Transfer() const { return m_transfer; }
    const QList<MissingPrompt>& Missing() const { return m_missing; }

private:
    DialogueRunner& m_runner;
    const Request& m_request;
    const bool m_queued;
    TransferProgress m_transfer;
    QList<MissingPrompt> m_missing;
};

DialogueRunner::DialogueRunner(Session& session, const std::atomic<bool>* stop, QObject* parent)
    : QObject(parent), m_session(session), m_outsideStop(stop)
{
}

// The quit flag is set before Cancel notifies, so the woken worker sees it and leaves without
// taking the requests still queued. The join has to come last, as the worker uses the members
// until it returns.
DialogueRunner::~DialogueRunner()
{
    {
        const std::lock_guard guard(m_lock);
        m_quit = true;
    }
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

DialogueOutcome DialogueRunner::Run(const Request& request)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_busy) {
            DebugOutput(EndingTrace(request.kind, DialogueEnding::Busy));
            return {request.kind, DialogueEnding::Busy, {}, false, {},
                    OutcomeText(request.kind, DialogueEnding::Busy, false, request.port, {})};
        }
        m_busy = true;
        // Clears a stop left from an earlier dialogue, which would otherwise end this one at its
        // first step.
        m_stop = false;
    }
    const DialogueOutcome outcome = Execute(request, false);
    const std::lock_guard guard(m_lock);
    m_busy = false;
    return outcome;
}

bool DialogueRunner::Start(Request request)
{
    const std::lock_guard guard(m_lock);
    // A busy runner accepts a request only while m_yielding is set and the newcomer does not yield
    // itself.
    if (m_busy && (!m_yielding || request.yields)) {
        DebugOutput(EndingTrace(request.kind, DialogueEnding::Busy));
        return false;
    }
    if (m_busy) {
        // The query gives way: stopped where it stands, or before it begins.
        m_stop = true;
        for (Queued& queued : m_queue)
            queued.cancelled = true;
    }
    if (!m_thread.joinable() && !StartThread()) {
        DebugOutput(QStringLiteral("%1: %2").arg(EndingTrace(request.kind, DialogueEnding::Busy), m_startFailure));
        return false;
    }
    // Read before the request is moved into the queue below.
    m_yielding = request.yields;
    m_busy = true;
    m_queue.push_back({std::move(request), false});
    m_changed.notify_all();
    return true;
}

// The system may have no thread left to give: then no dialogue starts, and
// StartFailure says why.
bool DialogueRunner::StartThread()
{
    try {
        // Start still holds m_lock here, so the new thread blocks in Work until the request is
        // queued.
        m_thread = std::thread(&DialogueRunner::Work, this);
    } catch (const std::system_error& error) {
        m_startFailure = QString::fromLocal8Bit(error.code().message());
        return false;
    }
    m_startFailure.clear();
    return true;
}

void DialogueRunner::Cancel()
{
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
        // Marking the queued requests is needed as well, since the worker overwrites m_stop when
        // it takes the next one. A cancelled request still goes through Execute, so its caller
        // hears an ending.
        for (Queued& queued : m_queue)
            queued.cancelled = true;
    }
    m_changed.notify_all();
}

bool DialogueRunner::Stopping() const
{
    return m_stop.load() || (m_outsideStop && m_outsideStop->load());
}

bool DialogueRunner::Running() const
{
    const std::lock_guard guard(m_lock);
    return m_busy;
}

CSerialPortBase::Unsent DialogueRunner::Drain()
{
    // Adds what was left unsent on openings that Reopen has since replaced.
    CSerialPortBase::Unsent unsent = m_unsent;
    unsent += m_session.Drain(kDrainPatience);
    return unsent;
}

// Each request's ending goes back to the thread that started it, queued
// behind the progress and reopenings it posted there before; the runner is
// free again only once the last one has been handed over, so that whoever
// hears it may start the next dialogue at once.
void DialogueRunner::Work()
{
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_quit)
            return;
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        m_stop = next.cancelled;
        lock.unlock();
        const DialogueOutcome outcome = Execute(next.request, true);
        lock.lock();
        // If a request was queued while this one ran, the runner stays busy for it.
        const bool last = m_queue.empty();
        PostCall(*this, [this, done = std::move(next.request.done), outcome, last] {
            if (last) {
                const std::lock_guard guard(m_lock);
                m_busy = false;
            }
            // Called after the lock is released, so that it can call Start or Running, which lock
            // again.
            if (done)
                done(outcome);
        });
    }
}

DialogueOutcome DialogueRunner::Execute(const Request& request, bool queued)
{
    m_receivedBefore = 0;
    m_countedFrom = m_session.Port().ReceivedSinceOpen();
    Host host(*this, request, queued);
    const DialogueEnding ending = request.job(host);
    DebugOutput(EndingTrace(request.kind, ending));
    DialogueOutcome outcome{request.kind, ending, host.Transfer(), false, host.Missing(), {}};
    // If the count stood at 100 at the start and 130 at a reopening, 30 is carried over; 5 bytes
    // on the new opening make 30 + (5 - 0) = 35, so the drive answered.
    outcome.answered = m_receivedBefore + (m_session.Port().ReceivedSinceOpen() - m_countedFrom) > 0;
    outcome.text = OutcomeText(request.kind, ending, outcome.answered, request.port, outcome.transfer, outcome.missing);
    if (!request.note.isEmpty())
        outcome.text += Words::tr("（%1）").arg(request.note);
    return outcome;
}

// A port opened again counts what it sends and receives anew: what went out
// and what came in before stay counted here. One that switched in place
// (a network port) goes on counting.
bool DialogueRunner::Reopen(const Request& request, bool queued, int baud)
{
    const PortSettings settings = AtLoaderSpeed(request.reopenFrom.value_or(m_session.Settings()), baud);
    const bool wasOpen = m_session.IsOpen();
    // The unsent and received counts are taken before the port is reopened, because a new opening
    // starts them again.
    const CSerialPortBase::Unsent unsent = wasOpen ? m_session.Drain(kDrainPatience) : CSerialPortBase::Unsent{};
    const std::uint64_t received = wasOpen ? m_session.Port().ReceivedSinceOpen() - m_countedFrom : 0;
    const std::uint64_t opening = m_session.Opening();
    const bool opened = m_session.Reopen(settings);
    const bool inPlace = wasOpen && m_session.Opening() == opening;
    if (!inPlace) {
        m_unsent += unsent;
        m_receivedBefore += received;
        m_countedFrom = 0;
    }
    if (queued)
        PostCall(*this, [this, opened, inPlace] { emit PortReopened(opened, inPlace); });
    return opened;
}

void DialogueRunner::WaitUntil(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(m_lock);
    // A Cancel ends the wait early through m_changed. Nothing here notifies for the outside stop
    // flag, so that one may be noticed only when the slice ends.
    m_changed.wait_until(lock, until, [this] { return Stopping(); });
}

void DialogueRunner::ShowProgress(const Request& request, bool queued, DialogueHost::Stage stage, qsizetype sent,
                                  qsizetype total)
{
    if (!request.progress)
        return;
    if (!queued) {
        request.progress(stage, sent, total);
        return;
    }
    // The callback is copied, because the request may be gone by the time the posted call runs.
    PostCall(*this, [progress = request.progress, stage, sent, total] { progress(stage, sent, total); });
}
