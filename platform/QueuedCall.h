#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define KORVANT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVANT_THREAD_SANITIZER 1
#endif
#endif

#ifdef KORVANT_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

// Qt is not built with ThreadSanitizer here, so the sanitizer cannot see the
// lock under which Qt's event queue hands a call from one thread to another:
// it would report races inside the queue itself and on every value the call
// carries. So the posting thread hides only Qt's own work of posting from it,
// and the hand-over that the lock makes is told to it, call by call (on the
// place the call is kept in); the call itself and everything it touches stay
// checked. In any other build these are nothing.
namespace queued_call {

#ifdef KORVANT_THREAD_SANITIZER
inline void HandOver(void* call)
{
    __tsan_release(call);
}
inline void TakeOver(void* call)
{
    __tsan_acquire(call);
}
struct InsideQt {
    InsideQt() { __tsan_ignore_thread_begin(); }
    ~InsideQt() { __tsan_ignore_thread_end(); }
    InsideQt(const InsideQt&) = delete;
    InsideQt& operator=(const InsideQt&) = delete;
};
#else
inline void HandOver(void*) {}
inline void TakeOver(void*) {}
struct InsideQt {};
#endif

// The call as it waits in the queue: taken over on whichever thread it
// leaves it, run there or dropped with its owner.
template <typename Call> struct Delivery {
    std::unique_ptr<Call> call;

    explicit Delivery(std::unique_ptr<Call> held) : call(std::move(held)) {}
    void operator()()
    {
        TakeOver(call.get());
        (*call)();
    }
    Delivery(Delivery&&) = default;
    ~Delivery()
    {
        if (call)
            TakeOver(call.get());
    }
};

} // namespace queued_call

// Calls `call` on the thread `owner` lives in, from its event loop, after
// every call posted to it before; returns at once, from any thread, waiting
// for nothing. A call still queued when `owner` goes is dropped.
template <typename Call> void PostCall(QObject& owner, Call call)
{
    auto held = std::make_unique<Call>(std::move(call));
    queued_call::HandOver(held.get());
    [[maybe_unused]] const queued_call::InsideQt unseen;
    QMetaObject::invokeMethod(&owner, queued_call::Delivery<Call>(std::move(held)), Qt::QueuedConnection);
}
