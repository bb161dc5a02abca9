#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QtGlobal>

#include <optional>

// Where the drive's parameter block stands, given where the last "{" and the
// last "}" of what was received stand (-1: none): from that "{" to that "}",
// both included. Nothing while either is missing, or while the last "{" lies
// after the last "}" (a new block has begun and is not complete yet), so an
// older complete block is taken until a new one begins.
struct ReplyBlockSpan {
    qsizetype from;
    qsizetype length;
};
std::optional<ReplyBlockSpan> FindReplyBlock(qsizetype lastOpen, qsizetype lastClose);

// The last complete block among received bytes, from the last "}" back to
// the last "{" before it; empty when there is none yet. Unlike the pages'
// capture, which waits for a block that has begun, an answer to "ULC" is
// taken as soon as it is whole: a stray "{" after it does not hide it.
QByteArray ReplyBlockIn(QByteArrayView received);

// Looks for the answer to a request among the bytes received after it, one
// new piece at a time, so that a long stream is read once: where the last
// "{" and the last "}" since the request stand, by their positions among the
// received bytes. A block that stood there before the request is never taken
// for its answer, and nothing depends on how the bytes are shown.
class ReplyBlockScan {
public:
    explicit ReplyBlockScan(qint64 from = 0) : m_scanned(from) {}
    // The position of the next byte to take.
    qint64 Scanned() const { return m_scanned; }
    // The bytes from position `at` on, at Scanned() or after it. When after
    // it, the bytes between went by unseen (emptied or dropped): no block
    // runs across them, so the braces before them are forgotten.
    void Take(qint64 at, QByteArrayView fresh);
    // As FindReplyBlock, by position.
    std::optional<ReplyBlockSpan> Span() const { return FindReplyBlock(m_open, m_close); }

private:
    qint64 m_scanned;
    qint64 m_open = -1;
    qint64 m_close = -1;
};
