#pragma once

#include "DriveLogic.h"
#include "FloodStream.h"
#include "LinePacer.h"
#include "ReplyQueue.h"
#include "ValueStream.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

// The length of piece `index` (from 0) of an answer sent in pieces: 1, 2, 3, 1, 2, 3, ...
// bytes, so that a prompt's text and its CR LF are cut in every way.
std::size_t pieceLength(std::size_t index);

// Turns the drive's answers into the bytes it sends on its line, at their times. An answer
// waits out the delay (the late mode), then goes out whole, or in the pieces mode in pieces
// of pieceLength bytes, each at least the gap after the one before; in the flood mode the
// flood's lines fill the line between answers, so every answer stays in one stretch, and
// so do the lines of the values mode; and
// nothing leaves faster than the line's speed. Answers given at the same moment go out as
// one.
class Transmitter
{
public:
    explicit Transmitter(std::chrono::nanoseconds byteTime = {});

    void setDelay(std::chrono::milliseconds delay) { m_delayed.setDelay(delay); }
    // None: every answer whole.
    void setPieceGap(std::optional<std::chrono::milliseconds> gap) { m_pieceGap = gap; }
    // None: no flood. A new rate starts the flood afresh from `now`.
    void setFlood(std::optional<int> bytesPerSecond, DriveClock::time_point now);
    // None: no values mode. Otherwise lines from `lineAt` between the answers, at no more
    // than `bytesPerSecond` bytes a second, counted afresh from `now`.
    void setValues(std::optional<int> bytesPerSecond, ValueStream::LineAt lineAt, DriveClock::time_point now);
    // The values mode's lines taken since it was set, across clear.
    long long valueLines() const;

    void push(std::string answer, DriveClock::time_point now);
    // Removes and returns, in order, the bytes to write by now: at most one piece of an
    // answer, since pieces must reach the line apart. The flood goes on only while
    // `writerIdle`, all bytes taken before having been written, so that it never piles up
    // behind a peer that does not read.
    std::string takeDue(DriveClock::time_point now, bool writerIdle);
    std::optional<DriveClock::time_point> nextDue(bool writerIdle) const;
    // How many bytes pushed or filled in are not taken yet.
    std::size_t waitingBytes() const;

    // Drops everything on its way, as when the line is lost; the flood, if on, starts
    // afresh from `now`.
    void clear(DriveClock::time_point now);

private:
    bool fillMayGo(bool writerIdle) const;
    std::string takeAnswers(DriveClock::time_point now);

    std::chrono::nanoseconds m_byteTime;
    ReplyQueue m_delayed;
    // Answers past their delay, the first one perhaps partly sent.
    std::deque<std::string> m_answers;
    std::size_t m_sent = 0;
    std::size_t m_piece = 0;
    std::optional<std::chrono::milliseconds> m_pieceGap;
    // When the next piece may go.
    DriveClock::time_point m_nextPiece = DriveClock::time_point::min();
    std::optional<int> m_floodRate;
    std::optional<FloodStream> m_flood;
    std::optional<int> m_valuesRate;
    ValueStream::LineAt m_valuesLine;
    std::optional<ValueStream> m_values;
    long long m_valueLinesBefore = 0;  // of the values streams before a clear
    LinePacer m_line;
};
