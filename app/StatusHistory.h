#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// The status line's last texts with their times, so that one that was
// replaced before it could be read (a backup's file, a dialogue's ending
// followed at once by a reconnection) can be read again.
class StatusHistory {
public:
    static constexpr qsizetype kKept = 200;

    void Add(const QString& text, const QDateTime& when = QDateTime::currentDateTime());
    // Oldest first, each "hh:mm:ss.zzz  text".
    QStringList Lines() const;

private:
    QList<std::pair<QDateTime, QString>> m_entries;
};

// A window listing the history, the newest at the bottom, for reading and
// copying; it closes with its button or Escape.
void ShowStatusHistory(QWidget* parent, const StatusHistory& history);
