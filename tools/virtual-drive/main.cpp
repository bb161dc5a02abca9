#include "CommandLine.h"
#include "DeviceLink.h"
#include "LinePump.h"
#include "ModbusDrive.h"
#include "PseudoTerminal.h"
#include "RecordFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <system_error>

namespace {

constexpr const char *programName = "korvant-virtual-drive";

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// The stop signals are taken from a descriptor in the poll loop rather than by a handler,
// so that the link and the terminal are cleaned up on the ordinary path out.
int openStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        fail("sigprocmask");
    const int fd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (fd < 0)
        fail("signalfd");
    return fd;
}

// Milliseconds until `wake`, rounded up so the loop never wakes just before it; -1 (no
// limit) when nothing is due.
int pollTimeout(std::optional<DriveClock::time_point> wake)
{
    if (!wake)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*wake - DriveClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

int run(const CommandLine &commandLine)
{
    const int stopSignals = openStopSignals();
    PseudoTerminal terminal;
    std::optional<DeviceLink> link;
    if (!commandLine.linkPath.empty())
        link.emplace(commandLine.linkPath, terminal.slavePath());
    std::optional<RecordFolder> record;
    if (!commandLine.recordDir.empty())
        record.emplace(commandLine.recordDir);
    std::optional<ModbusDrive> modbus;
    if (commandLine.modbus)
        modbus.emplace(terminal, commandLine, record ? &*record : nullptr);

    std::printf("%s\n", terminal.slavePath().c_str());
    std::fflush(stdout);

    if (modbus) {
        modbus->run(stopSignals);
        return 0;
    }

    LinePump pump(terminal.masterFd(), commandLine.behaviour, commandLine.replyDelay, record ? &*record : nullptr);
    for (;;) {
        pollfd fds[] = {
            { stopSignals, POLLIN, 0 },
            { terminal.masterFd(), static_cast<short>(POLLIN | (pump.hasOutput() ? POLLOUT : 0)), 0 },
        };
        if (poll(fds, 2, pollTimeout(pump.nextWake())) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        if (fds[0].revents != 0) {
            // Bytes already on their way when the stop came still belong in the record.
            while (pump.receive(false)) {
            }
            return 0;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR))
            pump.receive(true);
        pump.advance();
        if (pump.hasOutput())
            pump.send();
    }
}

}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    switch (commandLine.outcome) {
    case CommandLine::Outcome::ShowHelp:
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    case CommandLine::Outcome::UsageError:
        std::fprintf(stderr, "Try '%s --help' for more information.\n", programName);
        return 2;
    case CommandLine::Outcome::Run:
        break;
    }
    try {
        return run(commandLine);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", programName, error.what());
        return 1;
    }
}
