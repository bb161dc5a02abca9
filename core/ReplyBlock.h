#pragma once

#include <QByteArray>
#include <QByteArrayView>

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
