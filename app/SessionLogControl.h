#pragma once

#include "core/SessionLog.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class Session;
class StatusLine;

// The session log as the window offers it: started and stopped from the
// "工具" menu, in its marked or plain form, every byte both ways kept in a
// file for as long as the user wants; a log that cannot be written, or
// whose file is deleted, said in the status line.
class SessionLogControl : public QObject {
    Q_OBJECT

public:
    // The log's commands in the menu.
    static constexpr int kStartCommand = 32920;
    static constexpr int kStartPlainCommand = 32921;
    static constexpr int kStopCommand = 32922;

    SessionLogControl(QWidget* window, Session& session, SessionLog& log, StatusLine& status);

    // The log's entries, after a separator; each runs `command` with its id.
    void AddTo(QMenu* menu, const std::function<void(int id)>& command);
    // Whether `id` is one of the log's commands, which it then carries out.
    bool OnCommand(int id);
    // A look at how writing goes, as often as the window refreshes.
    void Check();

private:
    void Start(SessionLog::Form form);
    void Stop();

    QWidget* m_window;
    Session& m_session;
    SessionLog& m_log;
    StatusLine& m_status;
    QAction* m_stopAction = nullptr;
    bool m_failureShown = false;
};
