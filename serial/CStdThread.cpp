/*
 * Runs a callback, or the object's own virtual method, in a loop on a worker thread. Owner and
 * worker meet in a shared State block: the owner sets its stop flag, the worker reports its start
 * and end through the condition variable. Each start makes a new block, so a worker that was given
 * up on cannot disturb its successor.
 */
#include "serial/CStdThread.h"

#include "platform/DebugOutput.h"

#include <QString>

#include <chrono>
#include <system_error>

#include <unistd.h>

namespace {

constexpr auto kSlice = std::chrono::milliseconds(50);

}  // namespace

CStdThread::CStdThread() : m_state(std::make_shared<State>())
{
}

CStdThread::~CStdThread()
{
    m_F_n_CloseThread(3000);
}

CStdThread::Next CStdThread::m_F_n_Run()
{
    return Wait(1000);
}

std::uintptr_t CStdThread::vm_hThread() const
{
    return m_thread.joinable() ? std::uintptr_t(const_cast<std::thread&>(m_thread).native_handle()) : 0;
}

std::error_code CStdThread::m_F_n_CreaetThread(Callback callback)
{
    m_F_n_CloseThread(3000);
    auto state = std::make_shared<State>();
    state->stop = false;
    // Decided before the move below empties the parameter.
    state->owner = callback ? nullptr : this;
    state->callback = std::move(callback);
    try {
        m_thread = std::thread(&CStdThread::Loop, state);
    } catch (const std::system_error& error) {
        DebugOutput(QStringLiteral("m_F_n_CreaetThread error: %1").arg(QString::fromLocal8Bit(error.what())));
        return error.code();
    }
    // Adopted only once the thread exists: after a failed start the previous state stays, with its
    // stop flag set.
    m_state = state;
    // Running once this returns: the worker has put its id in place.
    std::unique_lock lock(state->lock);
    state->changed.wait(lock, [&] { return state->started; });
    return {};
}

bool CStdThread::m_F_n_CloseThread(int timeoutMs)
{
    m_state->stop = true;
    if (!m_thread.joinable())
        return false;
    bool ended;
    {
        std::unique_lock lock(m_state->lock);
        // A negative timeout counts as zero, which only checks whether the worker has already
        // ended.
        ended = m_state->changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                          [&] { return m_state->ended; });
    }
    if (ended) {
        // Short, since the worker sets ended as its last step but the notification.
        m_thread.join();
        return false;
    }
    DebugOutput(QString::asprintf("m_F_n_CloseThread force vm_hThread = 0x%08x, TIMEOUT = %d",
                                  unsigned(vm_hThread()), timeoutMs));
    m_thread.detach();
    // The worker keeps its own state; the object starts afresh without it.
    m_state = std::make_shared<State>();
    return true;
}

void CStdThread::Loop(std::shared_ptr<State> state)
{
    {
        const std::lock_guard lock(state->lock);
        state->threadId = std::uint32_t(::gettid());
        state->started = true;
    }
    state->changed.notify_all();

    using Clock = std::chrono::steady_clock;
    while (!state->stop) {
        const Next next = state->callback ? state->callback() : state->owner->m_F_n_Run();
        if (next.atOnce)
            continue;
        const int delay = next.waitMs;
        // The cast turns a negative delay into a huge number, so it takes the sliced path below
        // with a deadline of now.
        if (unsigned(delay) <= 50) {
            if (delay == 0)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            continue;
        }
        // Long waits in slices, so that a stop takes effect within one; the
        // wait ends only once the clock has passed the deadline.
        const auto deadline = Clock::now() + std::chrono::milliseconds(delay < 0 ? 0 : delay);
        while (true) {
            if (state->stop)
                break;
            // Wait(120) wakes at about 50, 100 and 150 ms and ends at the third, the first past
            // its deadline.
            std::this_thread::sleep_for(kSlice);
            if (Clock::now() > deadline)
                break;
        }
    }

    state->threadId = 0;
    {
        // Under the lock, so that a closer between its check and its sleep cannot miss the
        // notification.
        const std::lock_guard lock(state->lock);
        state->ended = true;
    }
    state->changed.notify_all();
}
