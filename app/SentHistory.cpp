/*
 * Keeps the sent texts in a list with a cursor, which Older moves back, Newer moves forward and
 * Add resets.
 */
#include "app/SentHistory.h"

void SentHistory::Add(const QString& text)
{
    m_at = -1;
    if (text.isEmpty() || (!m_texts.isEmpty() && m_texts.constLast() == text))
        return;
    m_texts.append(text);
    if (m_texts.size() > kKept)
        m_texts.removeFirst();
}

std::optional<QString> SentHistory::Older(const QString& shown)
{
    if (m_texts.isEmpty() || m_at == 0)
        return std::nullopt;
    if (m_at < 0) {
        m_typed = shown;
        // One past the newest, so the decrement below lands on it: with three texts, 3 becomes 2.
        m_at = m_texts.size();
    }
    return m_texts[--m_at];
}

std::optional<QString> SentHistory::Newer()
{
    if (m_at < 0)
        return std::nullopt;
    if (++m_at < m_texts.size())
        return m_texts[m_at];
    m_at = -1;
    return m_typed;
}
