/*
 * Registers itself as Qt's message handler for its lifetime; m_lock guards m_lines, since Qt calls
 * the handler on whichever thread logs the message.
 */
#pragma once

#include <QStringList>

#include <mutex>

// Collects the program's debugger output lines while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    QStringList Lines() const;

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable std::mutex m_lock;
    QStringList m_lines;
    QtMessageHandler m_previous;
};
