#pragma once

#include "app/StatusHistory.h"

#include <QString>

class QLabel;
class SessionLog;

// The main window's status line: the connection's state, a dialogue's
// ending, what became of a file. Every text it shows is kept in its history
// and noted in a session log that is running, so that none is lost when the
// next one replaces it. A transfer's progress shows in it for a while
// without becoming a status of its own.
class StatusLine {
public:
    StatusLine(QLabel* label, SessionLog& log);

    void Show(const QString& text);
    // Why the status says what it does, in its tooltip (a port that did not
    // open, a connection lost); the next status clears it.
    void Explain(const QString& why);
    const QString& Text() const { return m_text; }
    QString Explanation() const;

    void ShowProgress(const QString& text);
    // The status back in place of the progress.
    void EndProgress();

    const StatusHistory& History() const { return m_history; }

private:
    QLabel* m_label;
    SessionLog& m_log;
    QString m_text;
    StatusHistory m_history;
};
