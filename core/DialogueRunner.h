#pragma once

#include "core/DialogueEnding.h"
#include "core/DialogueHost.h"
#include "core/PortSettings.h"
#include "serial/CSerialPortBase.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class Session;

// How a dialogue ended, in the words both front ends show.
struct DialogueOutcome {
    DialogueKind kind = DialogueKind::VersionQuery;
    DialogueEnding ending = DialogueEnding::Busy;
    TransferProgress transfer;  // how far its file went
    bool answered = false;      // the drive sent at least one byte while it ran
    // The prompts it waited for in vain, in order; the last one stopped it
    // when it ended PromptMissing.
    QList<MissingPrompt> missing;
    // Its ending in words (see OutcomeText), the request's note after it.
    QString text;
};

// The words for an ending: EndingText, but a dialogue that went to its end
// without a single byte from the drive says that the drive did not answer;
// the prompts it went on without are named after it. One that stopped at a
// prompt says which, after what, and what had been sent.
QString OutcomeText(DialogueKind kind, DialogueEnding ending, bool answered, const QString& port,
                    TransferProgress transfer, const QList<MissingPrompt>& missing = {});

// Runs the drive dialogues of one session, one at a time, as their host:
// commands go to the session and are counted, waits sleep (a cancel ends
// them at once), the received bytes are emptied in the session, and the
// firmware loader's line is had by draining, closing and opening the port
// again at the loader's speed. The command-line tool runs its dialogues on
// its own job threads (Run), which hear their progress as it happens and
// need no event loop; the window starts them on the runner's thread and
// hears their progress, reopenings and endings on its own (Start), as calls
// queued into its event loop in the order they happened, so that no dialogue
// ever waits inside the window's event loop and the runner's thread never
// waits for the window.
//
// While a dialogue runs, the session belongs to it: whoever started it only
// reads the session (what was received, whether it is open) and asks the
// dialogue to stop; it opens, closes and sends nothing.
class DialogueRunner : public QObject {
    Q_OBJECT

public:
    using Job = std::function<DialogueEnding(DialogueHost& host)>;
    using Done = std::function<void(const DialogueOutcome& outcome)>;
    using ProgressShown = std::function<void(DialogueHost::Stage stage, qsizetype sent, qsizetype total)>;

    // A drive may hold the line with XOFF while it stores what it got: how
    // long a drain waits for it beyond the line's own time.
    static constexpr std::chrono::milliseconds kDrainPatience{10'000};

    struct Request {
        DialogueKind kind = DialogueKind::VersionQuery;
        Job job;
        // The port's name in the ending ("COM1").
        QString port;
        // Said after the ending, in brackets: what became of a backup.
        QString note;
        // Where the dialogue stands; on the thread that runs (Run) or
        // started (Start) it.
        ProgressShown progress;
        // Once it has ended, on the thread that started it (Start only).
        Done done;
        // The settings the loader's line is opened from (its port and
        // parity); the session's own when none are given.
        std::optional<PortSettings> reopenFrom;
        // A query of a page's own: a dialogue started meanwhile stops it and
        // runs once it has ended.
        bool yields = false;
        // A prompt that does not come ends the dialogue, nothing more sent;
        // otherwise it goes on without it, as the window's do.
        bool stopsAtMissingPrompt = false;
    };

    // `stop`, when given, is a flag another thread or a signal handler may
    // set: it stops every dialogue, as Cancel does.
    explicit DialogueRunner(Session& session, const std::atomic<bool>* stop = nullptr, QObject* parent = nullptr);
    ~DialogueRunner() override;
    DialogueRunner(const DialogueRunner&) = delete;
    DialogueRunner& operator=(const DialogueRunner&) = delete;

    // Runs the request on the calling thread; Busy when another one runs.
    DialogueOutcome Run(const Request& request);
    // Starts the request on the runner's thread and returns at once; called
    // on the thread the runner lives in, whose event loop hears the rest.
    // False, with nothing started and `done` never called, while another one
    // runs or when the system cannot start the runner's thread (StartFailure).
    bool Start(Request request);
    // Why the last Start found no thread to run on; empty when it did.
    const QString& StartFailure() const { return m_startFailure; }
    // From any thread: the running dialogue stops at its next step, a wait
    // at once.
    void Cancel();
    // A dialogue has been started (or is being run) and its ending has not
    // been handed over yet.
    bool Running() const;
    // The running dialogue has been asked to stop; any thread.
    bool Stopping() const;

    // Waits until everything handed to the port is on the line; what did not
    // go out since the runner began, before the loader's reopenings too.
    CSerialPortBase::Unsent Drain();

signals:
    // The port was opened again for the firmware loader (or did not open),
    // or switched its settings on the same connection (`inPlace`); on the
    // thread that started the dialogue.
    void PortReopened(bool opened, bool inPlace);

private:
    class Host;

    // `queued`: on the runner's thread, for a request that was started.
    DialogueOutcome Execute(const Request& request, bool queued);
    bool StartThread();
    void Work();
    bool Reopen(const Request& request, bool queued, int baud);
    void WaitUntil(std::chrono::steady_clock::time_point until);
    // On the thread the request belongs to.
    void ShowProgress(const Request& request, bool queued, DialogueHost::Stage stage, qsizetype sent, qsizetype total);

    Session& m_session;
    const std::atomic<bool>* m_outsideStop;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    // A request waiting for the runner's thread, and whether it is to stop
    // at its first step.
    struct Queued {
        Request request;
        bool cancelled = false;
    };
    bool m_busy = false;          // under m_lock
    bool m_yielding = false;      // every request held (queued or running) yields; under m_lock
    std::deque<Queued> m_queue;   // under m_lock
    bool m_quit = false;                // under m_lock
    std::thread m_thread;
    QString m_startFailure;
    // What did not go out on the openings before the last reopening.
    CSerialPortBase::Unsent m_unsent;
    // The bytes the drive sent during the running dialogue on openings
    // before the current one, and the current opening's count when the
    // dialogue began on it.
    std::uint64_t m_receivedBefore = 0;
    std::uint64_t m_countedFrom = 0;
};
