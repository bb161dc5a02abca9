// The main window's session log: every byte both ways, kept in a file for as
// long as the user wants, started and stopped from the "工具" menu.

#include "app/CPELRIXDlg.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"

#include <QAction>
#include <QMenu>
#include <QDateTime>

void CPELRIXDlg::OnStartLog(SessionLog::Form form)
{
    const bool marked = form == SessionLog::Form::Marked;
    Shell::FileRequest request;
    request.save = true;
    request.filter = marked ? QStringLiteral("Session log(*.log)|*.log||") : QStringLiteral("Received bytes(*.bin)|*.bin||");
    request.proposedName = QStringLiteral("session-%1.%2")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                    marked ? QStringLiteral("log") : QStringLiteral("bin"));
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_log.Start(path, form, &error)) {
        Shell::Current().ShowMessage(this, QStringLiteral("無法記錄到 %1\n%2").arg(path, error));
        return;
    }
    m_session.SetTap(&m_log);
    m_logFailureShown = false;
    m_stopLogAction->setEnabled(true);
    DebugOutput(QStringLiteral("session log: %1").arg(path));
    ShowStatus(QStringLiteral("記錄中：%1").arg(path));
}

void CPELRIXDlg::OnStopLog()
{
    m_session.SetTap(nullptr);
    m_log.Stop();
    m_stopLogAction->setEnabled(false);
    ShowStatus(QStringLiteral("記錄已停止：%1").arg(m_log.Path()));
}

// A log that cannot be written (a full disk) is said once in the status
// line, and again once it can be, with the bytes it misses; what crosses the
// line meanwhile goes on as before. A log file deleted meanwhile would take
// everything after into nothing: logging stops, and the status line says so.
void CPELRIXDlg::CheckLog()
{
    if (!m_log.IsRunning())
        return;
    if (m_log.FileGone()) {
        const QString path = m_log.Path();
        OnStopLog();
        DebugOutput(QStringLiteral("session log deleted: %1").arg(path));
        ShowStatus(QStringLiteral("記錄檔已被刪除，記錄已停止：%1").arg(path));
        return;
    }
    const QString failure = m_log.Failure();
    if (failure.isEmpty() == !m_logFailureShown)
        return;
    m_logFailureShown = !failure.isEmpty();
    if (m_logFailureShown)
        ShowStatus(QStringLiteral("記錄寫入失敗：%1（%2）").arg(failure, m_log.Path()));
    else
        ShowStatus(QStringLiteral("記錄恢復寫入，%1 個位元組沒有記錄（%2）").arg(m_log.Unlogged()).arg(m_log.Path()));
}

void CPELRIXDlg::AddLogMenu(QMenu* tools)
{
    tools->addSeparator();
    const auto add = [&](int id, const char* text) {
        QAction* action = tools->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    add(kStartLogCommand, "開始記錄…");
    add(kStartPlainLogCommand, "開始記錄收到的位元組…");
    m_stopLogAction = add(kStopLogCommand, "停止記錄");
    m_stopLogAction->setEnabled(false);
}
