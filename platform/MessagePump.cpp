#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QThread>

void PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitSlice()
{
    PumpMessages();
    QThread::msleep(10);
}
