/*
 * Keeps text as one byte per character, with the characters a byte cannot give back in m_others,
 * sorted by position. A read takes the byte unless m_others has an entry there, so emptying and
 * dropping change both stores together.
 */
#include "app/ViewText.h"

void ViewText::Append(QByteArrayView bytes, std::span<const Arrival> arrivals)
{
    m_bytes.Append(bytes, arrivals);
}

void ViewText::SetText(QStringView text)
{
    EmptyAt(0);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = char(c & 0xFF);
        // U+2400 becomes byte 0, which reads back as U+2400, so nothing more is kept; U+0141
        // becomes 0x41, which would read back as 'A', so it is.
        if (CharOfByte(uchar(c & 0xFF)) != c)
            m_others.emplace_back(i, c);
    }
    Append(bytes);
}

void ViewText::EmptyAt(qint64 position)
{
    m_bytes = PositionedBytes(kChunkSize, position);
    m_emptiedAt = position;
    m_others.clear();
}

void ViewText::DropBefore(qint64 position)
{
    m_bytes.DropBefore(position);
    // Begin() is asked after the drop, so that both stores start at the same place even where the
    // bytes were not cut exactly at `position`.
    const auto kept = std::lower_bound(m_others.begin(), m_others.end(), std::pair<qint64, char16_t>(Begin(), 0));
    m_others.erase(m_others.begin(), kept);
}

char16_t ViewText::CharAt(qint64 position) const
{
    if (!m_others.empty()) {
        // Paired with 0, the lowest character, the search finds an entry at `position` whatever
        // its character.
        const auto other = std::lower_bound(m_others.begin(), m_others.end(), std::pair<qint64, char16_t>(position, 0));
        if (other != m_others.end() && other->first == position)
            return other->second;
    }
    return CharOfByte(ByteAt(position));
}

QString ViewText::Text(qint64 from, qint64 to) const
{
    QString text(qsizetype(to - from), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    ForEachChar(from, to, [&](qint64, char16_t c) {
        *out++ = c;
        return true;
    });
    return text;
}

QByteArray BytesOfViewText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes += c.unicode() <= 0xFF ? char(c.unicode()) : '\0';  // the NUL picture among them
    return bytes;
}

QString ViewTextOfBytes(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(ViewText::CharOfByte(uchar(bytes[i])));
    return text;
}
