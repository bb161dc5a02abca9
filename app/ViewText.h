#pragma once

#include "serial/PositionedBytes.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// What the receive view keeps: the received bytes, one byte each, at the
// positions the received buffer has them, and when each run of them was
// read. The oldest may be dropped from the front; positions stay. As text, a
// byte is the character it stands for in ISO-8859-1, but for a NUL, which
// shows as its picture. Text set as a whole stands from position 0 and may
// hold characters no byte stands for: they are kept beside the bytes, which
// then hold their low eight bits.
class ViewText {
public:
    using Arrival = PositionedBytes::Arrival;
    static constexpr char16_t kNulPicture = u'\u2400';
    static constexpr qint64 kChunkSize = 64 * 1024;

    static char16_t CharOfByte(uchar byte) { return byte == 0 ? kNulPicture : char16_t(byte); }

    ViewText() : m_bytes(kChunkSize) {}

    qint64 Begin() const { return m_bytes.Begin(); }
    qint64 End() const { return m_bytes.End(); }
    qint64 Size() const { return m_bytes.Size(); }
    // Where the text was last emptied or set: the bytes since count as
    // received since then, also those dropped meanwhile.
    qint64 EmptiedAt() const { return m_emptiedAt; }

    // `arrivals` at their offsets in `bytes`; bytes before the first take the
    // time of the arrival before them.
    void Append(QByteArrayView bytes, std::span<const Arrival> arrivals = {});
    void SetText(QStringView text);
    // Drops everything; the next byte stands at `position`.
    void EmptyAt(qint64 position);
    // Drops what stands before `position`.
    void DropBefore(qint64 position);

    uchar ByteAt(qint64 position) const { return m_bytes.At(position); }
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
    std::optional<qint64> ArrivalAt(qint64 position) const { return m_bytes.ArrivalAt(position); }

private:
    PositionedBytes m_bytes;
    qint64 m_emptiedAt = 0;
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
    m_bytes.ForEachPart(from, to, [&](qint64 at, QByteArrayView part) {
        for (qsizetype i = 0; i < part.size(); ++i) {
            char16_t c = CharOfByte(uchar(part[i]));
            if (other != m_others.end() && other->first == at + i)
                c = (other++)->second;
            if (!visit(at + i, c))
                return false;
        }
        return true;
    });
}
