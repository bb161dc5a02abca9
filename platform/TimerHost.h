#pragma once

#include <QObject>

#include <functional>
#include <map>

// Window timers with fixed ids: SetTimer(id, ms) starts or restarts the timer
// with that id, KillTimer(id) stops it, and every tick calls the owner's
// handler with the id. Periods below 10 ms run at 10 ms.
class TimerHost : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinimumPeriodMs = 10;

    explicit TimerHost(std::function<void(int id)> onTimer, QObject* parent = nullptr);

    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::function<void(int)> m_onTimer;
    std::map<int, int> m_qtIdById;
};
