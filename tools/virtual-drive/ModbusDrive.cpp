/*
 * Runs the Modbus drive as one loop that waits for a stop signal, a control line or the terminal.
 * Frames from the pump are offered to the slaves, whose answers go back to the pump to be sent,
 * and control lines change faults, the plug or the slaves' values. A slave's position in m_slaves
 * is also its index in the pump, where its delay is kept, so that order must not change once the
 * pump is built.
 */
#include "ModbusDrive.h"

#include "CommandLine.h"
#include "ControlInput.h"
#include "RecordFolder.h"
#include "TerminalPlug.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <poll.h>
#include <system_error>

namespace {

// The time left until `wake`, at the clock's own resolution, since at high speeds a
// byte takes well under a millisecond; none (no limit) when nothing is due.
std::optional<timespec> timeUntil(std::optional<DriveClock::time_point> wake)
{
    if (!wake)
        return std::nullopt;
    // A wake time already past becomes 0, as ppoll refuses a negative timeout. A wait cut off at
    // 60 seconds only takes the loop round once more.
    const auto left = std::clamp<std::chrono::nanoseconds>(*wake - DriveClock::now(), std::chrono::nanoseconds::zero(),
                                                           std::chrono::seconds(60));
    // ppoll wants the nanoseconds below one second: 1.5 s becomes 1 s and 500000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
    return timespec { static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count()) };
}

}

ModbusDrive::ModbusDrive(TerminalPlug &plug, const CommandLine &commandLine, RecordFolder *record)
    : m_plug(plug)
{
    // Made before the slaves, whose settings take a pointer to it.
    if (record)
        m_writeRecord.emplace(record->modbusWritesPath());
    for (const int id : commandLine.slaveIds) {
        ModbusSlave::Settings settings;
        settings.deviceName = plug.terminal().slavePath();
        settings.slaveId = id;
        settings.silent = commandLine.behaviour.silent;
        settings.writeRecord = m_writeRecord ? &*m_writeRecord : nullptr;
        m_slaves.push_back(std::make_unique<ModbusSlave>(settings));
    }
    // Made after the slaves, because it is told how many there are.
    m_pump.emplace(commandLine.byteTime(), RtuFramer::silenceAt(commandLine.baud), commandLine.replyDelay,
                   m_slaves.size(), record);
    m_pump->plugIn(plug.terminal().masterFd());
    // Comes last, since a late fault sets its delay in the pump and any fault looks up its slave.
    for (const SlaveFault &fault : commandLine.slaveFaults)
        apply(fault);
}

void ModbusDrive::run(int stopSignals, ControlInput &control)
{
    ModbusPump& pump = *m_pump;
    for (;;) {
        const bool pluggedIn = m_plug.isPluggedIn();
        // ppoll passes over a negative descriptor and reports 0 for it, so an unplugged drive
        // still hears the stop and its control lines.
        pollfd fds[] = {
            {stopSignals, POLLIN, 0},
            {control.fd(), POLLIN, 0},
            {pluggedIn ? m_plug.terminal().masterFd() : -1, pump.pollEvents(), 0},
        };
        const std::optional<timespec> timeout = timeUntil(pump.nextWake());
        if (ppoll(fds, std::size(fds), timeout ? &*timeout : nullptr, nullptr) < 0) {
            // A signal handler cut the wait short; starting over works out the events and the
            // timeout anew.
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "ppoll");
        }
        if (fds[0].revents != 0) {
            // Bytes already on their way when the stop came still belong in the record.
            pump.drain();
            return;
        }
        // Called also when the terminal reports nothing, because an RTU frame ends with a silence
        // and not with a byte.
        for (const RtuFramer::Frame& frame : pump.receive(fds[2].revents))
            serve(frame);
        // Follows the serving, so an answer queued in this round can go out in it if it is due.
        pump.transmit();
        // Comes after the terminal's work because a command may pull the terminal out, and the
        // events polled above would then belong to one that is gone.
        if (fds[1].revents != 0) {
            for (const std::optional<std::string> &line : control.read())
                ControlInput::answer(obey(line));
        }
    }
}

// Every slave on the line sees every frame; at most one answers it, a broadcast none. A
// write counts as confirmed only when its confirmation goes out: one the line drops is
// carried out but not recorded.
void ModbusDrive::serve(const RtuFramer::Frame& frame)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.bytes.data());
    for (std::size_t i = 0; i < m_slaves.size(); ++i) {
        const std::optional<ModbusSlave::Answer> answer = m_slaves[i]->answer({bytes, frame.bytes.size()});
        if (answer && m_pump->answer(i, answer->bytes, frame.ended) && answer->write)
            m_slaves[i]->record(*answer->write);
    }
}

// Returns null when no slave has the id; `index` may be null and is written only on a match.
ModbusSlave *ModbusDrive::slave(int id, std::size_t *index)
{
    for (std::size_t i = 0; i < m_slaves.size(); ++i) {
        if (m_slaves[i]->slaveId() == id) {
            if (index)
                *index = i;
            return m_slaves[i].get();
        }
    }
    return nullptr;
}

std::string ModbusDrive::apply(const SlaveFault &fault)
{
    if (fault.kind == SlaveFault::Kind::None) {
        for (std::size_t i = 0; i < m_slaves.size(); ++i) {
            m_slaves[i]->setSilent(false);
            m_pump->setDelay(i, {});
        }
        return "ok";
    }
    std::size_t index = 0;
    ModbusSlave *target = slave(fault.slaveId, &index);
    if (!target)
        return "error: no slave with id " + std::to_string(fault.slaveId);
    if (fault.kind == SlaveFault::Kind::Silent)
        target->setSilent(true);
    else
        m_pump->setDelay(index, std::chrono::milliseconds(fault.lateMs));
    return "ok";
}

std::string ModbusDrive::obey(const std::optional<std::string> &line)
{
    if (!line)
        return "error: command longer than " + std::to_string(ControlInput::maxLineLength) + " bytes";
    std::string why;
    const std::optional<ModbusCommand> command = parseModbusCommand(*line, why);
    if (!command)
        return "error: " + why;
    switch (command->kind) {
    case ModbusCommand::Kind::Fault:
        return apply(command->fault);
    case ModbusCommand::Kind::Unplug:
        if (!m_plug.isPluggedIn())
            return "error: already unplugged";
        // The pump lets go of the terminal before it is pulled out. Plugging in runs the other way
        // round, as the pump needs the new terminal's descriptor.
        m_pump->unplug();
        m_plug.pullOut();
        return "ok";
    case ModbusCommand::Kind::Plug:
        if (m_plug.isPluggedIn())
            return "error: already plugged in";
        // A failure becomes the command's answer instead of ending the run, and the pump stays
        // unplugged.
        try {
            m_plug.plugIn();
        } catch (const std::system_error &error) {
            return std::string("error: ") + error.what();
        }
        m_pump->plugIn(m_plug.terminal().masterFd());
        return "ok " + m_plug.terminal().slavePath();
    case ModbusCommand::Kind::Show:
    case ModbusCommand::Kind::Set:
        // Both need the slave, which is looked up once below.
        break;
    }
    ModbusSlave *target = slave(command->slaveId);
    if (!target)
        return "error: no slave with id " + std::to_string(command->slaveId);
    if (command->kind == ModbusCommand::Kind::Set) {
        target->set(command->table, command->address, command->values);
        return "ok";
    }
    // Three registers holding 5, 0 and 12 are answered "ok 5 0 12".
    std::string answer = "ok";
    for (const int value : target->show(command->table, command->address, command->count))
        answer += ' ' + std::to_string(value);
    return answer;
}
