#include "platform/MessagePump.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

// Dispatches every event that is waiting on the user-interface thread.
void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace

void WaitSlices(int count)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (int slice = 1; slice <= count; ++slice) {
        PumpMessages();
        std::this_thread::sleep_until(start + milliseconds(10 * slice));
    }
}

void WaitUntil(std::chrono::steady_clock::time_point end)
{
    using namespace std::chrono;
    do {
        PumpMessages();
        std::this_thread::sleep_until(std::min(end, steady_clock::now() + milliseconds(10)));
    } while (steady_clock::now() < end);
}
