#pragma once

#include "core/ValueLine.h"
#include "serial/ReceivedBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

// The values of a stream of lines that comes in pieces, as the drive's
// programs print them: a line is taken once its LF has come (a CR before it
// is dropped), so a number cut by the end of a read is read whole with the
// next piece. Each line that carries a number is one sample, stamped with the
// time its LF arrived.
class ValueStreamReader {
public:
    // A line longer than this is dropped whole, up to its LF: a stream with
    // no line ends cannot make the reader grow without limit.
    static constexpr qsizetype kLongestLine = 4096;

    struct Sample {
        qint64 msecs = 0;  // wall-clock milliseconds since the epoch
        QList<LineValue> values;
        bool operator==(const Sample&) const = default;
    };

    // Bytes that all arrived at `msecs`.
    void Take(QByteArrayView bytes, qint64 msecs, std::vector<Sample>* samples);
    // Bytes with their arrivals as ReceivedBytes::CopyFrom gives them (the
    // first at offset 0); bytes before the first arrival take `msecs`.
    void Take(QByteArrayView bytes, const std::vector<ReceivedBytes::Arrival>& arrivals, qint64 msecs,
              std::vector<Sample>* samples);
    // The bytes before the next ones are lost: the line begun is dropped.
    void Reset();
    // The program asked the drive for its parameter block: the next block
    // of lines from a "{" to a "}", each alone on its line, is that answer
    // and gives no samples. A block runs kLongestBlock lines at most, so
    // one never closed does not hide the stream; of the blocks asked for
    // and not come, kMostBlocksAsked are awaited at most.
    void SkipBlock();
    static constexpr int kLongestBlock = 512;
    static constexpr int kMostBlocksAsked = 4;

    // Every line ended so far, with numbers or without.
    qint64 Lines() const { return m_lines; }

private:
    void EndLine(qint64 msecs, std::vector<Sample>* samples);

    QByteArray m_line;
    bool m_tooLong = false;
    int m_blocksAsked = 0;
    int m_blockLines = -1;  // the lines of the block being skipped; -1: none
    qint64 m_lines = 0;
};
