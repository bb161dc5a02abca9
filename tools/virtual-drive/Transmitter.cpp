/*
 * Passes answers through a chain of queues: the delay, then those waiting to go out whole or in
 * pieces, then the pacer of the line. Flood and value lines join just before the pacer, and only
 * while no answer is past its delay and the pacer is empty. nextDue tells when takeDue is worth
 * calling again; both ask fillMayGo, so no time is named for filler that could not go.
 */
#include "Transmitter.h"

#include <algorithm>

std::size_t pieceLength(std::size_t index)
{
    return index % 3 + 1;
}

Transmitter::Transmitter(std::chrono::nanoseconds byteTime)
    : m_byteTime(byteTime)
    , m_line(byteTime)
{
}

void Transmitter::setFlood(std::optional<int> bytesPerSecond, DriveClock::time_point now)
{
    m_floodRate = bytesPerSecond;
    m_flood.reset();
    if (bytesPerSecond)
        m_flood.emplace(*bytesPerSecond, now);
}

void Transmitter::setValues(std::optional<int> bytesPerSecond, ValueStream::LineAt lineAt, DriveClock::time_point now)
{
    m_valuesRate = bytesPerSecond;
    m_valuesLine = std::move(lineAt);
    m_valueLinesBefore = 0;
    m_values.reset();
    if (bytesPerSecond)
        m_values.emplace(*bytesPerSecond, now, m_valuesLine);
}

long long Transmitter::valueLines() const
{
    return m_valueLinesBefore + (m_values ? m_values->lines() : 0);
}

void Transmitter::push(std::string answer, DriveClock::time_point now)
{
    m_delayed.push(std::move(answer), now);
}

std::string Transmitter::takeDue(DriveClock::time_point now, bool writerIdle)
{
    std::string due = takeAnswers(now);
    // Filler also waits out the gap after an answer's last piece, or it would join that piece on
    // the line.
    if (due.empty() && fillMayGo(writerIdle) && now >= m_nextPiece) {
        if (m_flood)
            due = m_flood->takeDue(now);
        // The values get a turn only when the flood has nothing due.
        if (due.empty() && m_values)
            due = m_values->takeDue(now);
    }
    m_line.push(due, now);
    return m_line.takeDue(now);
}

std::string Transmitter::takeAnswers(DriveClock::time_point now)
{
    std::string released = m_delayed.takeDue(now);
    if (!released.empty())
        m_answers.push_back(std::move(released));
    std::string due;
    if (!m_pieceGap) {
        // What is left of an answer that was going out in pieces when the mode went off.
        for (const std::string &answer : m_answers) {
            // m_sent counts into the first answer only, so it is zeroed before the second is
            // appended.
            due.append(answer, m_sent);
            m_sent = 0;
        }
        m_answers.clear();
        m_piece = 0;
        return due;
    }
    if (m_answers.empty() || now < m_nextPiece)
        return due;
    const std::string &answer = m_answers.front();
    // substr cuts the last piece to what is left: an answer of 8 bytes goes as 1, 2, 3, 1 and 1.
    due = answer.substr(m_sent, pieceLength(m_piece));
    m_sent += due.size();
    ++m_piece;
    if (m_sent == answer.size()) {
        m_answers.pop_front();
        m_sent = 0;
        m_piece = 0;
    }
    // Set after an answer's last piece too, so the next answer keeps the same distance.
    m_nextPiece = now + *m_pieceGap;
    return due;
}

bool Transmitter::fillMayGo(bool writerIdle) const
{
    return (m_flood || m_values) && writerIdle && m_answers.empty() && m_line.isEmpty();
}

std::optional<DriveClock::time_point> Transmitter::nextDue(bool writerIdle) const
{
    std::optional<DriveClock::time_point> next = m_delayed.nextDue();
    const auto sooner = [&next](DriveClock::time_point time) { next = next ? std::min(*next, time) : time; };
    if (!m_answers.empty())
        sooner(m_nextPiece);
    if (fillMayGo(writerIdle)) {
        const DriveClock::time_point fill = m_flood && m_values ? std::min(m_flood->nextDue(), m_values->nextDue())
            : m_flood                                          ? m_flood->nextDue()
                                                               : m_values->nextDue();
        sooner(std::max(fill, m_nextPiece));
    }
    if (const std::optional<DriveClock::time_point> line = m_line.nextDue())
        sooner(*line);
    return next;
}

std::size_t Transmitter::waitingBytes() const
{
    std::size_t answers = 0;
    for (const std::string &answer : m_answers)
        answers += answer.size();
    // The sent bytes belong to the front answer, which is held whole until its last piece goes.
    return m_delayed.waitingBytes() + answers - m_sent + m_line.waitingBytes();
}

void Transmitter::clear(DriveClock::time_point now)
{
    m_delayed.clear();
    m_answers.clear();
    m_sent = 0;
    m_piece = 0;
    m_nextPiece = DriveClock::time_point::min();
    m_line = LinePacer(m_byteTime);
    setFlood(m_floodRate, now);
    // Read before setValues, which sets the count back to zero.
    const long long before = valueLines();
    setValues(m_valuesRate, m_valuesLine, now);
    m_valueLinesBefore = before;
}
