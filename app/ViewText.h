#pragma once

#include "serial/ReceivedBytes.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// What the receive view keeps: the received bytes, one byte each, addressed
// by their position since the view was last emptied, and when each run of
// them was read. The oldest may be dropped from the front; positions stay.
// As text, a byte is the character it stands for in ISO-8859-1, but for a
// NUL, which shows as its picture. Text set as a whole may hold characters no
// byte stands for: they are kept beside the bytes, which then hold their low
// eight bits.
class ViewText {
public:
    using Arrival = ReceivedBytes::Arrival;
    static constexpr char16_t kNulPicture = u'\u2400';
    static constexpr qint64 kChunkSize = 64 * 1024;

    static char16_t CharOfByte(uchar byte) { return byte == 0 ? kNulPicture : char16_t(byte); }

    qint64 Begin() const { return m_begin; }
    qint64 End() const { return m_end; }
    qint64 Size() const { return m_end - m_begin; }

    // `arrivals` at their offsets in `bytes`; bytes before the first take the
    // time of the arrival before them.
    void Append(QByteArrayView bytes, std::span<const Arrival> arrivals = {});
    void SetText(QStringView text);
    void Clear();
    // Drops what stands before `position`.
    void DropBefore(qint64 position);

    uchar ByteAt(qint64 position) const
    {
        const qint64 offset = position - m_firstChunkAt;
        return m_chunks[std::size_t(offset / kChunkSize)][offset % kChunkSize];
    }
    char16_t CharAt(qint64 position) const;
    // Calls visit(position, character) for each character in [from, to)
    // until it returns false.
    template <typename Visit>
    void ForEachChar(qint64 from, qint64 to, Visit&& visit) const;
    QString Text(qint64 from, qint64 to) const;

    // Whether characters that no byte stands for are kept.
    bool HasOtherCharacters() const { return !m_others.empty(); }
    // When the byte at `position` was read; nothing for bytes that came
    // with no time (text that was set).
    std::optional<qint64> ArrivalAt(qint64 position) const;

private:
    std::deque<std::unique_ptr<uchar[]>> m_chunks;
    qint64 m_firstChunkAt = 0;  // the position of the first chunk's first byte
    qint64 m_begin = 0;
    qint64 m_end = 0;
    // The last position of each byte value, so that the reply-block capture,
    // which looks for the last braces ten times a second, never scans.
    std::deque<Arrival> m_arrivals;  // at positions
    std::vector<std::pair<qint64, char16_t>> m_others;  // in position order
};

// The bytes a text of the view stands for, the reverse of CharOfByte. A
// character no byte stands for becomes a NUL too, so that a reader that
// refuses control bytes refuses the text rather than taking a guess.
QByteArray BytesOfViewText(QStringView text);
// The text the view shows for bytes in its text display.
QString ViewTextOfBytes(QByteArrayView bytes);

template <typename Visit>
void ViewText::ForEachChar(qint64 from, qint64 to, Visit&& visit) const
{
    auto other = std::lower_bound(m_others.begin(), m_others.end(), std::pair<qint64, char16_t>(from, 0));
    while (from < to) {
        const qint64 offset = from - m_firstChunkAt;
        const uchar* bytes = m_chunks[std::size_t(offset / kChunkSize)].get() + offset % kChunkSize;
        const qint64 count = std::min(kChunkSize - offset % kChunkSize, to - from);
        for (qint64 i = 0; i < count; ++i) {
            char16_t c = CharOfByte(bytes[i]);
            if (other != m_others.end() && other->first == from + i)
                c = (other++)->second;
            if (!visit(from + i, c))
                return;
        }
        from += count;
    }
}
