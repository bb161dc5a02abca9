/*
 * Records a session's bytes to a file the user picks. The menu entries pass their ids to the
 * caller's command, and OnCommand turns an id into a start or a stop. Starting opens the log and
 * then makes it the session's tap; stopping undoes this in reverse. Check compares the log's state
 * with what was last said and reports changes only. AddTo has to run before the rest, since
 * starting and stopping both use the stop entry it makes.
 */
#include "app/SessionLogControl.h"

#include "app/StatusLine.h"
#include "core/Session.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QAction>
#include <QMenu>
#include <QDateTime>

SessionLogControl::SessionLogControl(QWidget* window, Session& session, SessionLog& log, StatusLine& status)
    : QObject(window), m_window(window), m_session(session), m_log(log), m_status(status)
{
}

void SessionLogControl::Start(SessionLog::Form form)
{
    const bool marked = form == SessionLog::Form::Marked;
    Shell::FileRequest request;
    request.save = true;
    request.filter = marked ? QStringLiteral("Session log(*.log)|*.log||") : QStringLiteral("Received bytes(*.bin)|*.bin||");
    request.proposedName = QStringLiteral("session-%1.%2")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                    marked ? QStringLiteral("log") : QStringLiteral("bin"));
    request.kind = QStringLiteral("sessionLog");
    const QString path = Shell::Choose(m_window, request);
    // Nothing has been touched yet, so a log already running goes on.
    if (path.isEmpty())
        return;
    QString error;
    if (!m_log.Start(path, form, &error)) {
        Shell::Current().ShowMessage(m_window, tr("無法記錄到 %1\n%2").arg(path, error));
        return;
    }
    m_session.SetTap(&m_log);
    // Left set by an earlier log, this would make Check announce a recovery for the new one.
    m_failureShown = false;
    m_stopAction->setEnabled(true);
    DebugOutput(QStringLiteral("session log: %1").arg(path));
    m_status.Show(tr("記錄中：%1").arg(path));
}

void SessionLogControl::Stop()
{
    // The tap goes first, so that the session hands no bytes to a stopped log.
    m_session.SetTap(nullptr);
    m_log.Stop();
    m_stopAction->setEnabled(false);
    m_status.Show(tr("記錄已停止：%1").arg(m_log.Path()));
}

// A log that cannot be written (a full disk) is said once in the status
// line, and again once it can be, with the bytes it misses; what crosses the
// line meanwhile goes on as before. A log file deleted meanwhile would take
// everything after into nothing: logging stops, and the status line says so.
void SessionLogControl::Check()
{
    if (!m_log.IsRunning())
        return;
    if (m_log.FileGone()) {
        const QString path = m_log.Path();
        // Stop shows a message of its own, so the one about the deletion has to follow it.
        Stop();
        DebugOutput(QStringLiteral("session log deleted: %1").arg(path));
        m_status.Show(tr("記錄檔已被刪除，記錄已停止：%1").arg(path));
        return;
    }
    const QString failure = m_log.Failure();
    // True when nothing changed: no failure and none shown is true == true. A first failure gives
    // false == true and is said; a different failure text while one is shown is not.
    if (failure.isEmpty() == !m_failureShown)
        return;
    m_failureShown = !failure.isEmpty();
    if (m_failureShown)
        m_status.Show(tr("記錄寫入失敗：%1（%2）").arg(failure, m_log.Path()));
    else
        m_status.Show(tr("記錄恢復寫入，%1 個位元組沒有記錄（%2）").arg(m_log.Unlogged()).arg(m_log.Path()));
}

void SessionLogControl::AddTo(QMenu* menu, const std::function<void(int id)>& command)
{
    menu->addSeparator();
    const auto add = [&](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        // `command` is copied, as the entry can be triggered long after AddTo has returned.
        connect(action, &QAction::triggered, this, [command, id] { command(id); });
        return action;
    };
    add(kStartCommand, tr("開始記錄…"));
    add(kStartPlainCommand, tr("開始記錄收到的位元組…"));
    m_stopAction = add(kStopCommand, tr("停止記錄"));
    m_stopAction->setEnabled(false);
}

// True means the id was the log's, even when the user cancelled or the file could not be opened.
bool SessionLogControl::OnCommand(int id)
{
    if (id == kStartCommand)
        Start(SessionLog::Form::Marked);
    else if (id == kStartPlainCommand)
        Start(SessionLog::Form::Plain);
    else if (id == kStopCommand)
        Stop();
    else
        return false;
    return true;
}
