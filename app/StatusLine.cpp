/*
 * Shows statuses on a label, passing each on to the history and the log.
 */
#include "app/StatusLine.h"

#include "core/SessionLog.h"

#include <QLabel>

StatusLine::StatusLine(QLabel* label, SessionLog& log) : m_label(label), m_log(log)
{
}

void StatusLine::Show(const QString& text)
{
    m_text = text;
    m_label->setText(text);
    m_label->setToolTip({});
    m_history.Add(text);
    m_log.Note(text);
}

void StatusLine::Explain(const QString& why)
{
    m_label->setToolTip(why);
}

QString StatusLine::Explanation() const
{
    return m_label->toolTip();
}

void StatusLine::ShowProgress(const QString& text)
{
    // Leaves m_text, the history and the log alone, so that EndProgress can put the status back.
    m_label->setText(text);
}

void StatusLine::EndProgress()
{
    m_label->setText(m_text);
}
