/*
 * Gathers pieces into m_line until an LF comes; EndLine then decides whether the line belongs to a
 * skipped block or is read as a sample. The Take with arrivals cuts the bytes at each arrival and
 * feeds the slices to the plain Take. Line state lasts between calls, so a line begun in one slice
 * and ended in another gets the later time.
 */
#include "core/ValueStreamReader.h"

#include <algorithm>

void ValueStreamReader::Take(QByteArrayView bytes, qint64 msecs, std::vector<Sample>* samples)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_tooLong) {
            if (m_line.size() + piece.size() > kLongestLine) {
                m_tooLong = true;
                m_line.clear();
            } else {
                m_line.append(piece);
            }
        }
        if (end < 0)
            return;
        EndLine(msecs, samples);
        bytes = bytes.sliced(end + 1);
    }
}

void ValueStreamReader::Take(QByteArrayView bytes, const std::vector<ReceivedBytes::Arrival>& arrivals, qint64 msecs,
                             std::vector<Sample>* samples)
{
    qint64 from = 0;
    for (std::size_t i = 0; i <= arrivals.size(); ++i) {
        // With arrivals at 0 (time 200) and 5 (time 300), 8 bytes go on as 0 to 4 at 200 and 5 to
        // 7 at 300; the clamp keeps the slices in order and in range.
        const qint64 to = i < arrivals.size() ? std::clamp<qint64>(arrivals[i].at, from, bytes.size()) : bytes.size();
        Take(bytes.sliced(from, to - from), msecs, samples);
        from = to;
        if (i < arrivals.size())
            msecs = arrivals[i].msecs;
    }
}

void ValueStreamReader::Reset()
{
    m_line.clear();
    m_tooLong = false;
}

void ValueStreamReader::SkipBlock()
{
    m_blocksAsked = std::min(m_blocksAsked + 1, kMostBlocksAsked);
}

void ValueStreamReader::EndLine(qint64 msecs, std::vector<Sample>* samples)
{
    ++m_lines;
    const QByteArrayView text = QByteArrayView(m_line).trimmed();
    if (m_blockLines >= 0) {
        // Lines too long to keep count here too; the 512th line after the "{" ends the block if no
        // "}" has.
        if (text == "}" || ++m_blockLines >= kLongestBlock)
            m_blockLines = -1;
    } else if (m_blocksAsked > 0 && text == "{") {
        --m_blocksAsked;
        m_blockLines = 0;
    } else if (!m_tooLong) {
        QList<LineValue> values = ReadValueLine(m_line);
        if (!values.isEmpty())
            samples->push_back({msecs, std::move(values)});
    }
    Reset();
}
