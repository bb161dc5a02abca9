#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

// Runs one function over and over on a worker thread of its own; what each
// call returns says when the next comes:
//   kAtOnce              call again at once
//   Wait(0) to Wait(50)  one sleep of that many milliseconds (0 only yields)
//   Wait(51) and more    wait in 50 ms slices, checking for a stop after each
//   Wait(negative)       one 50 ms slice
// The owning thread stops it within a bounded time. A thread that does not
// end in time cannot be ended safely on this system: it is left to end on
// its own and never waited for again; what it uses stays alive with it (its
// state here, and whatever its function holds).
class CStdThread {
public:
    // When the worker calls again: at once, or after a wait of `waitMs`.
    struct Next {
        bool atOnce = false;
        int waitMs = 0;
    };
    static constexpr Next kAtOnce{true, 0};
    static constexpr Next Wait(int ms) { return {false, ms}; }
    using Callback = std::function<Next()>;

    CStdThread();
    virtual ~CStdThread();
    CStdThread(const CStdThread&) = delete;
    CStdThread& operator=(const CStdThread&) = delete;

    // Starts the worker with the callback (empty: m_F_n_Run), after stopping
    // a running one (waiting up to 3000 ms). The worker holds the callback,
    // and so what it holds, until it ends. The system's error when no thread
    // could be started, and nothing runs then.
    std::error_code m_F_n_CreaetThread(Callback callback);
    // Asks the worker to stop and waits up to timeoutMs for it. True only
    // when it had to be given up on.
    bool m_F_n_CloseThread(int timeoutMs);

    // The work of one cycle when there is no callback.
    virtual Next m_F_n_Run();

    // Set from the start of a thread until m_F_n_CloseThread has closed it; 0 when none.
    std::uintptr_t vm_hThread() const;
    // The worker's id while it is in its loop; the worker clears it as it leaves.
    std::uint32_t vm_nThreadID() const { return m_state->threadId.load(); }
    bool vm_bStop() const { return m_state->stop.load(); }

private:
    // What the worker uses: it holds its own reference, so an object that
    // gives up on it can go while it ends.
    struct State {
        std::atomic<bool> stop{true};
        std::atomic<std::uint32_t> threadId{0};
        Callback callback;
        CStdThread* owner = nullptr;  // for m_F_n_Run
        std::mutex lock;
        std::condition_variable changed;
        bool started = false;
        bool ended = false;
    };

    static void Loop(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
