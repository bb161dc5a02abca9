/*
 * Keeps status texts in the order they came, merging immediate repeats and dropping the oldest
 * beyond a limit, and lists them in a window that takes its text once, when it opens.
 */
#include "app/StatusHistory.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void StatusHistory::Add(const QString& text, const QDateTime& when)
{
    // Only the last entry is compared: A, A stays one entry with the first time, while A, B, A
    // makes three.
    if (!m_entries.isEmpty() && m_entries.constLast().second == text)
        return;  // said again: the line still reads the same
    m_entries.append({when, text});
    // Each call adds at most one entry, so removing one is enough: the 201st pushes out the first.
    if (m_entries.size() > kKept)
        m_entries.removeFirst();
}

QStringList StatusHistory::Lines() const
{
    QStringList lines;
    for (const auto& [when, text] : m_entries)
        lines << when.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral("  ") + text;
    return lines;
}

void ShowStatusHistory(QWidget* parent, const StatusHistory& history)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("statusHistory"));
    window.setWindowTitle(QCoreApplication::translate("StatusHistory", "最近的狀態"));
    auto* text = new QPlainTextEdit(&window);
    text->setObjectName(QStringLiteral("lines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(history.Lines().join(u'\n'));
    text->moveCursor(QTextCursor::End);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window.resize(640, 360);
    window.exec();
}
