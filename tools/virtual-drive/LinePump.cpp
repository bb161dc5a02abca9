#include "LinePump.h"

#include "RecordFolder.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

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
    const std::optional<DriveClock::time_point> drive = m_drive.deadline();
    const std::optional<DriveClock::time_point> reply = m_replies.nextDue();
    if (drive && reply)
        return std::min(*drive, *reply);
    return drive ? drive : reply;
}

bool LinePump::receive(bool answer)
{
    char buffer[4096];
    const ssize_t count = read(m_master, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    if (count <= 0)
        fail("read from the terminal");
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    if (m_record)
        m_record->received(bytes);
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
    const ssize_t written = write(m_master, m_outgoing.data(), m_outgoing.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
        fail("write to the terminal");
    }
    m_outgoing.erase(0, static_cast<std::size_t>(written));
}
