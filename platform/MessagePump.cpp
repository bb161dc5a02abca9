/*
 * Alternates between dispatching events and sleeping, on the calling thread.
 */
#include "platform/MessagePump.h"

#include <QCoreApplication>

#include <thread>

void WaitSliceUntil(std::chrono::steady_clock::time_point end)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Returns at once when the handlers ran past the end.
    std::this_thread::sleep_until(end);
}

void WaitSlices(int count)
{
    using namespace std::chrono;
    // Every slice end is counted from this one start, so a late slice shortens the following
    // sleeps.
    const auto start = steady_clock::now();
    for (int slice = 1; slice <= count; ++slice)
        WaitSliceUntil(start + milliseconds(10 * slice));
}
