#include "app/ViewText.h"

#include <cstring>

void ViewText::Append(QByteArrayView bytes, std::span<const Arrival> arrivals)
{
    for (const Arrival& arrival : arrivals) {
        if (m_arrivals.empty() || m_arrivals.back().msecs != arrival.msecs)
            m_arrivals.push_back({m_end + arrival.at, arrival.msecs});
    }
    for (qsizetype done = 0; done < bytes.size();) {
        if (m_end == m_firstChunkAt + qint64(m_chunks.size()) * kChunkSize)
            m_chunks.push_back(std::make_unique_for_overwrite<uchar[]>(kChunkSize));
        const qint64 at = (m_end - m_firstChunkAt) % kChunkSize;
        const qint64 count = std::min<qint64>(kChunkSize - at, bytes.size() - done);
        std::memcpy(m_chunks.back().get() + at, bytes.data() + done, std::size_t(count));
        m_end += count;
        done += qsizetype(count);
    }
}

void ViewText::SetText(QStringView text)
{
    Clear();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = char(c & 0xFF);
        if (CharOfByte(uchar(c & 0xFF)) != c)
            m_others.emplace_back(i, c);
    }
    Append(bytes);
}

void ViewText::Clear()
{
    m_chunks.clear();
    m_firstChunkAt = m_begin = m_end = 0;
    m_arrivals.clear();
    m_others.clear();
}

void ViewText::DropBefore(qint64 position)
{
    m_begin = std::clamp(position, m_begin, m_end);
    while (!m_chunks.empty() && m_firstChunkAt + kChunkSize <= m_begin) {
        m_chunks.pop_front();
        m_firstChunkAt += kChunkSize;
    }
    // The arrival that holds the first byte kept stays.
    while (m_arrivals.size() > 1 && m_arrivals[1].at <= m_begin)
        m_arrivals.pop_front();
    const auto kept = std::lower_bound(m_others.begin(), m_others.end(), std::pair<qint64, char16_t>(m_begin, 0));
    m_others.erase(m_others.begin(), kept);
}

char16_t ViewText::CharAt(qint64 position) const
{
    if (!m_others.empty()) {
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

std::optional<qint64> ViewText::ArrivalAt(qint64 position) const
{
    const auto next = std::upper_bound(m_arrivals.begin(), m_arrivals.end(), position,
                                       [](qint64 at, const Arrival& arrival) { return at < arrival.at; });
    if (next == m_arrivals.begin())
        return std::nullopt;
    return std::prev(next)->msecs;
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
