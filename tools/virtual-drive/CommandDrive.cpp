/*
 * Runs one poll loop over the stop signals, standard input and the terminal. What happens on the
 * terminal goes to the pump; lines of standard input go through obey(), whose answer is sent back
 * by ControlInput. The plug holds the terminal and the pump works on its descriptor, so after each
 * new plugging in the pump has to be given the new one.
 */
#include "CommandDrive.h"

#include "CommandLine.h"
#include "ControlCommand.h"
#include "ControlInput.h"
#include "TerminalPlug.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <system_error>

namespace {

// Milliseconds until `wake`, rounded up so the loop never wakes just before it; -1 (no
// limit) when nothing is due.
int pollTimeout(std::optional<DriveClock::time_point> wake)
{
    if (!wake)
        return -1;
    const DriveClock::time_point now = DriveClock::now();
    if (*wake <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
    // Capped at a minute before the cast, so a distant time cannot overflow int; the loop then
    // wakes early and works out the wait again.
    return static_cast<int>(std::min<decltype(left)>(left, 60'000));
}

}

CommandDrive::CommandDrive(TerminalPlug &plug, const CommandLine &commandLine, RecordFolder *record)
    : m_plug(plug)
    , m_pump(commandLine.behaviour, commandLine.byteTime(), record)
{
    m_pump.plugIn(m_plug.terminal().masterFd());
    for (const FaultMode &mode : commandLine.faults)
        m_pump.apply(mode);
    if (commandLine.valuesRate)
        m_pump.setValues(commandLine.valuesRate);
}

// The terminal is served before standard input, so that what a peer sent before a
// command was answered is taken as it was before the command.
void CommandDrive::run(int stopSignals, ControlInput &control)
{
    for (;;) {
        const bool pluggedIn = m_plug.isPluggedIn();
        // poll() passes over an entry with descriptor -1 and sets its revents to 0, so an
        // unplugged drive waits for signals and commands only, without a time limit.
        pollfd fds[] = {
            { stopSignals, POLLIN, 0 },
            { control.fd(), POLLIN, 0 },
            { pluggedIn ? m_plug.terminal().masterFd() : -1, pluggedIn ? m_pump.pollEvents() : short(0), 0 },
        };
        if (poll(fds, 3, pollTimeout(pluggedIn ? m_pump.nextWake() : std::nullopt)) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (fds[0].revents != 0) {
            // Bytes already on their way when the stop came still belong in the record.
            if (pluggedIn)
                m_pump.drain();
            return;
        }
        // Called even when revents is 0, since poll() also returns when the pump's wake time has
        // come. After a false result the loop goes on without a terminal until a plug command.
        if (pluggedIn && !m_pump.serve(fds[2].revents))
            m_plug.pullOut();
        if (fds[1].revents != 0) {
            for (const std::optional<std::string> &line : control.read())
                ControlInput::answer(obey(line));
        }
    }
}

std::string CommandDrive::obey(const std::optional<std::string> &line)
{
    if (!line)
        return "error: command longer than " + std::to_string(ControlInput::maxLineLength) + " bytes";
    std::string why;
    const std::optional<ControlCommand> command = parseControlCommand(*line, why);
    if (!command)
        return "error: " + why;
    if (command->kind == ControlCommand::Kind::Fault) {
        m_pump.apply(command->fault);
        return "ok";
    }
    if (command->kind == ControlCommand::Kind::Values)
        return "ok " + std::to_string(m_pump.setValues(command->valuesRate));
    if (command->kind == ControlCommand::Kind::Unplug) {
        if (!m_plug.isPluggedIn())
            return "error: already unplugged";
        // The pump is told while the plug still holds the terminal. Plugging in goes the other way
        // round, because the pump needs the new descriptor.
        m_pump.unplug();
        m_plug.pullOut();
        return "ok";
    }
    // Every kind not handled above is taken as a plug command.
    if (m_plug.isPluggedIn())
        return "error: already plugged in";
    try {
        m_plug.plugIn();
    } catch (const std::system_error &error) {
        // The pump has not been touched yet, so a failure here only becomes the answer and the
        // drive stays in service.
        return std::string("error: ") + error.what();
    }
    m_pump.plugIn(m_plug.terminal().masterFd());
    return "ok " + m_plug.terminal().slavePath();
}
