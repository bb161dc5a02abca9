/*
 * Moves bytes between the terminal and the drive in one pass for each poll. The caller polls for
 * pollEvents until nextWake and then calls serve, which reads what the line has brought, lets the
 * drive act on it and on the time, and writes what is due. Answers wait in two places: in the
 * transmitter until their time comes, then in the outgoing buffer until the terminal takes them.
 */
#include "LinePump.h"

#include "RecordFolder.h"
#include "TerminalIo.h"

#include <algorithm>
#include <poll.h>
#include <span>

LinePump::LinePump(DriveBehaviour behaviour, std::chrono::nanoseconds byteTime, RecordFolder *record)
    : m_record(record)
    , m_drive(behaviour)
    , m_motion(DriveClock::now())
    , m_intake(byteTime)
    , m_transmitter(byteTime)
{
}

void LinePump::plugIn(int masterFd)
{
    m_master = masterFd;
    m_transmitter.clear(DriveClock::now());
}

void LinePump::unplug()
{
    m_master = -1;
    m_drive.lineLost();
    m_intake.fallQuiet();
    m_transmitter.clear(DriveClock::now());
    m_outgoing.clear();
}

void LinePump::apply(const FaultMode &mode)
{
    const DriveClock::time_point now = DriveClock::now();
    const std::chrono::milliseconds ms(mode.argument);
    switch (mode.kind) {
    // Undoes what each of the other cases switches on, so a new mode needs its reset here as well.
    case FaultMode::Kind::None:
        m_transmitter.setPieceGap(std::nullopt);
        m_transmitter.setDelay(std::chrono::milliseconds::zero());
        m_drive.setGarbled(false);
        m_drive.hangUpInNextTransfer(std::nullopt);
        m_drive.holdInNextTransfer(std::nullopt);
        m_transmitter.setFlood(std::nullopt, now);
        break;
    case FaultMode::Kind::Pieces:
        m_transmitter.setPieceGap(ms);
        break;
    case FaultMode::Kind::Late:
        m_transmitter.setDelay(ms);
        break;
    case FaultMode::Kind::Garbled:
        m_drive.setGarbled(true);
        break;
    case FaultMode::Kind::HangUpAfterLines:
        m_drive.hangUpInNextTransfer(mode.argument);
        break;
    case FaultMode::Kind::HoldAfterLines:
        m_drive.holdInNextTransfer(mode.argument);
        break;
    case FaultMode::Kind::Flood:
        m_transmitter.setFlood(mode.argument, now);
        break;
    }
}

long long LinePump::setValues(std::optional<int> bytesPerSecond)
{
    // Read before the call below replaces the stream that these lines belong to.
    const long long before = m_transmitter.valueLines();
    // The motor is brought up to the time passed in before its values are read. The lambda
    // captures `this`, so the pump must not move while the transmitter holds it.
    m_transmitter.setValues(bytesPerSecond, [this](DriveClock::time_point at) {
        m_motion.advance(at);
        return m_motion.valuesLine();
    }, DriveClock::now());
    return before;
}

short LinePump::pollEvents() const
{
    // On a busy line POLLIN would end the poll at once for bytes whose time has not come, and the
    // loop would spin; POLLOUT with nothing to write would do the same.
    return static_cast<short>((m_intake.isQuiet() ? POLLIN : 0) | (m_outgoing.empty() ? 0 : POLLOUT));
}

std::optional<DriveClock::time_point> LinePump::nextWake() const
{
    return Earliest(Earliest(m_drive.deadline(), m_intake.nextByte()), m_transmitter.nextDue(m_outgoing.empty()));
}

bool LinePump::serve(short revents)
{
    const bool waiting = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    // While the line is busy POLLIN is not asked for, so the byte time that has passed is what
    // prompts the read.
    const bool due = !m_intake.isQuiet() && m_intake.allowance(DriveClock::now()) > 0;
    if ((waiting || due) && !receive())
        return false;
    // Read afresh, since receive may have pushed an answer with a later time than one taken before
    // it.
    const DriveClock::time_point now = DriveClock::now();
    answer(m_drive.tick(now), now);
    m_outgoing += m_transmitter.takeDue(now, m_outgoing.empty());
    if (!m_outgoing.empty())
        WriteTerminal(m_master, m_outgoing);
    return true;
}

// Reads once, as much as the line has brought. The drive may hang up in the middle of
// what was read: only what it took before is recorded, the rest never reached it.
bool LinePump::receive()
{
    DriveClock::time_point now = DriveClock::now();
    m_intake.start(now);
    char buffer[4096];
    const std::size_t allowed = std::min(m_intake.allowance(now), sizeof buffer);
    // A quiet line with a byte time ends here: its first byte is in only one byte time later, when
    // nextByte wakes the loop.
    if (allowed == 0)
        return true;
    const std::optional<std::string_view> read = ReadTerminal(m_master, std::span(buffer, allowed), nullptr);
    // A failed read counts as 0 bytes, which tells the intake that the terminal ran dry.
    m_intake.took(read ? read->size() : 0, allowed);
    if (!read)
        return true;
    now = DriveClock::now();
    DriveLogic::Output output = m_drive.receive(*read, now);
    const bool hungUp = output.hungUpAfter.has_value();
    std::string_view taken = read->substr(0, output.hungUpAfter.value_or(read->size()));
    if (m_record)
        m_record->received(taken);
    while (!taken.empty()) {
        if (const std::optional<std::string> line = m_motionLines.take(taken))
            m_motion.command(lineText(*line), now);
    }
    // Comes before unplug so that finished transfers are stored; unplug then clears the answer
    // just queued.
    answer(std::move(output), now);
    if (hungUp)
        unplug();
    return !hungUp;
}

// A transfer's file is in place before the answer that ends the transfer goes out, so a
// peer that has seen the answer finds the file. An answer with no room left is dropped,
// as a drive drops what its full output buffer cannot take; the drive acted all the same.
void LinePump::answer(DriveLogic::Output output, DriveClock::time_point now)
{
    if (m_record) {
        for (const Transfer &transfer : output.transfers)
            m_record->store(transfer);
    }
    // With 1048570 bytes waiting in both places together, a reply of 6 bytes still fits and one of
    // 7 is dropped.
    if (m_outgoing.size() + m_transmitter.waitingBytes() + output.reply.size() <= maxWaiting)
        m_transmitter.push(std::move(output.reply), now);
}

void LinePump::drain()
{
    char buffer[4096];
    // Here ReadTerminal is given the record, whereas receive passes null and records only what the
    // drive took.
    while (ReadTerminal(m_master, buffer, m_record)) {
    }
}
