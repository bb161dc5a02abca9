/*
 * Passes bytes between a terminal's master side and a Modbus slave in a poll loop. The constructor
 * makes the slave from the terminal's slave path and the command line's settings, then joins both
 * descriptors in the pump. Each round of run waits for input or the pump's next deadline, reads
 * from both sides, advances the pump and then writes. It returns on a stop signal and throws when
 * ppoll or the slave fails.
 */
#include "ModbusDrive.h"

#include "CommandLine.h"
#include "ControlInput.h"
#include "PseudoTerminal.h"
#include "RecordFolder.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

ModbusSlave::Settings slaveSettings(const PseudoTerminal &terminal, const CommandLine &commandLine,
                                    const RecordFolder *record)
{
    ModbusSlave::Settings settings;
    settings.deviceName = terminal.slavePath();
    settings.slaveId = commandLine.slaveId;
    settings.silent = commandLine.behaviour.silent;
    settings.byteTime = commandLine.byteTime();
    if (record)
        settings.writeRecordPath = record->modbusWritesPath();
    return settings;
}

// The time left until `wake`, at the clock's own resolution, since at high speeds a
// byte takes well under a millisecond; none (no limit) when nothing is due.
std::optional<timespec> timeUntil(std::optional<DriveClock::time_point> wake)
{
    if (!wake)
        return std::nullopt;
    // A deadline already past gives zero, as ppoll rejects a negative time; a distant one is cut
    // to 60 seconds, after which the loop simply works it out again.
    const auto left = std::clamp<std::chrono::nanoseconds>(*wake - DriveClock::now(), std::chrono::nanoseconds::zero(),
                                                           std::chrono::seconds(60));
    // 1.5 s becomes 1 s and 500,000,000 ns; the nanoseconds must stay below a full second.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
    return timespec { static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count()) };
}

}

// m_pump is built from m_master and m_slave, so the class must declare both before it: members are
// initialised in order of declaration.
ModbusDrive::ModbusDrive(const PseudoTerminal &terminal, const CommandLine &commandLine, RecordFolder *record)
    : m_master(terminal.masterFd())
    , m_slave(slaveSettings(terminal, commandLine, record))
    , m_pump(m_master, m_slave.fd(), commandLine.byteTime(), commandLine.replyDelay, record)
{
}

void ModbusDrive::run(int stopSignals, ControlInput &control)
{
    for (;;) {
        // Built anew each round, because POLLOUT is wanted only while bytes wait for that side;
        // asked for all the time, it would keep ending the wait early.
        pollfd fds[] = {
            { stopSignals, POLLIN, 0 },
            { m_master, static_cast<short>(POLLIN | (m_pump.hasLineOutput() ? POLLOUT : 0)), 0 },
            { m_slave.fd(), static_cast<short>(POLLIN | (m_pump.hasSlaveInput() ? POLLOUT : 0)), 0 },
            { control.fd(), POLLIN, 0 },
        };
        const std::optional<timespec> timeout = timeUntil(m_pump.nextWake());
        if (ppoll(fds, 4, timeout ? &*timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "ppoll");
        }
        if (fds[0].revents != 0) {
            // Bytes already on their way when the stop came still belong in the record.
            while (m_pump.receive(false)) {
            }
            return;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            m_pump.receive(true);
        if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !m_pump.collect())
            slaveFailed();
        m_pump.advance();
        // The pump is asked afresh, since advance may have changed what is waiting. POLLOUT in
        // revents is not consulted; the write is simply tried.
        if (m_pump.hasSlaveInput() && !m_pump.sendToSlave())
            slaveFailed();
        if (m_pump.hasLineOutput())
            m_pump.sendToLine();
        if (fds[3].revents != 0) {
            // read is called once, in the initialiser, and each element it returns gets its own
            // error answer.
            for (std::size_t n = control.read().size(); n > 0; --n)
                ControlInput::answer("error: commands do not apply to --modbus");
        }
    }
}

// Throws in every case, so run does not go on after it.
void ModbusDrive::slaveFailed()
{
    throw std::runtime_error("Modbus slave: " + m_slave.failure());
}
