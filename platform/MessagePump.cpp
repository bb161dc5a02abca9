#include "platform/MessagePump.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitSlices(int count)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    for (int slice = 1; slice <= count; ++slice) {
        PumpMessages();
        std::this_thread::sleep_until(start + milliseconds(10 * slice));
    }
}
