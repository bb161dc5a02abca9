/*
 * Keeps a map from the owner's fixed ids to the ids Qt assigns, with an entry just while that
 * timer runs, and translates a tick's Qt id back for the handler.
 */
#include "platform/TimerHost.h"

#include <QTimerEvent>

TimerHost::TimerHost(std::function<void(int id)> onTimer, QObject* parent)
    : QObject(parent), m_onTimer(std::move(onTimer))
{
}

void TimerHost::SetTimer(int id, int periodMs)
{
    KillTimer(id);
    m_qtIdById[id] = startTimer(std::max(periodMs, kMinimumPeriodMs), Qt::PreciseTimer);
}

void TimerHost::KillTimer(int id)
{
    const auto it = m_qtIdById.find(id);
    if (it == m_qtIdById.end())
        return;
    killTimer(it->second);
    m_qtIdById.erase(it);
}

bool TimerHost::IsTimerRunning(int id) const
{
    return m_qtIdById.count(id) != 0;
}

void TimerHost::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : m_qtIdById) {
        if (qtId == event->timerId()) {
            m_onTimer(id);
            // The handler may have erased this entry through KillTimer, so the loop must not go
            // on.
            return;
        }
    }
}
