#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

// Runs one function over and over on a worker thread of its own; the
// function's result says how long to wait before the next call:
//   0xFEDCBA98       call again at once
//   0 to 50          one sleep of that many milliseconds (0 only yields)
//   51 and more      wait in 50 ms slices, checking for a stop after each
//   negative         one 50 ms slice
// The owning thread stops it within a bounded time. A thread that does not
// end in time cannot be ended safely on this system: it is left to end on
// its own and never waited for again; what it uses stays alive with it (its
// state here, and its callback's data when the caller hands over a share).
class CStdThread {
public:
    using Callback = int (*)(void* param);
    static constexpr int kAtOnce = int(0xFEDCBA98);

    CStdThread();
    virtual ~CStdThread();
    CStdThread(const CStdThread&) = delete;
    CStdThread& operator=(const CStdThread&) = delete;

    // Starts the worker with the callback (null: m_F_n_Run) and its data,
    // after stopping a running one (waiting up to 3000 ms). The worker holds
    // `keep` (an owner of the data) until it ends. The system's error when no
    // thread could be started, and nothing runs then.
    std::error_code m_F_n_CreaetThread(Callback callback, void* param, std::shared_ptr<void> keep = {});
    // Asks the worker to stop and waits up to timeoutMs for it. True only
    // when it had to be given up on.
    bool m_F_n_CloseThread(int timeoutMs);

    // The work of one cycle when there is no callback.
    virtual int m_F_n_Run();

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
        Callback callback = nullptr;
        void* param = nullptr;
        std::shared_ptr<void> keep;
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
