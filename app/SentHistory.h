#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The texts the user sent, to bring back with Up and Down as a shell does:
// Up steps to older ones, Down back to newer ones and finally to what was
// being typed before the first Up.
class SentHistory {
public:
    static constexpr qsizetype kKept = 100;

    // A sent text: kept unless empty or the same as the newest; stepping
    // starts again from the newest.
    void Add(const QString& text);
    // The next older text, given what the box holds now; nothing at the
    // oldest.
    std::optional<QString> Older(const QString& shown);
    // The next newer text, or what was typed before stepping began; nothing
    // when not stepping.
    std::optional<QString> Newer();

private:
    QStringList m_texts;  // oldest first
    qsizetype m_at = -1;  // the text shown while stepping; -1 when not stepping
    QString m_typed;
};
