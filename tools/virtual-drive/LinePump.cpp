#include "LinePump.h"

#include "RecordFolder.h"
#include "TerminalIo.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

LinePump::LinePump(int masterFd, DriveBehaviour behaviour, std::chrono::milliseconds replyDelay,
                   RecordFolder *record)
    : m_master(masterFd)
    , m_record(record)
    , m_drive(behaviour)
    , m_replies(replyDelay)
{
}

std::optional<DriveClock::time_point> LinePump::nextWake() const
{
    return Earliest(m_drive.deadline(), m_replies.nextDue());
}

bool LinePump::receive(bool answer)
{
    char buffer[4096];
    const std::optional<std::string_view> read = ReadTerminal(m_master, buffer, m_record);
    if (!read)
        return false;
    const std::string_view bytes = *read;
    if (answer) {
        const DriveClock::time_point now = DriveClock::now();
        take(m_drive.receive(bytes, now), now);
    }
    return true;
}

void LinePump::advance()
{
    const DriveClock::time_point now = DriveClock::now();
    take(m_drive.tick(now), now);
}

// A transfer's file is in place before the answer that ends the transfer goes out, so a
// peer that has seen the answer finds the file.
void LinePump::take(DriveLogic::Output output, DriveClock::time_point now)
{
    if (m_record) {
        for (const Transfer &transfer : output.transfers)
            m_record->store(transfer);
    }
    m_replies.push(std::move(output.reply), now);
    m_outgoing += m_replies.takeDue(now);
}

void LinePump::send()
{
    WriteTerminal(m_master, m_outgoing);
}
