#include "CommandDrive.h"
#include "CommandLine.h"
#include "ControlInput.h"
#include "ModbusDrive.h"
#include "RecordFolder.h"
#include "TerminalPlug.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/signalfd.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char *programName = "korvant-virtual-drive";

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A standard descriptor the drive was started without would be the number of the next
// one it opens, and the terminal would then be read as standard input or written to as
// standard output.
void fillStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) != fd)
            fail("/dev/null");
    }
}

// The stop signals are taken from a descriptor in the poll loop rather than by a handler,
// so that the link and the terminal are cleaned up on the ordinary path out. A hang-up
// (the terminal or the session that started the drive going away) stops it as well.
int openStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        fail("sigprocmask");
    const int fd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (fd < 0)
        fail("signalfd");
    return fd;
}

// Neither the reader of the answers going away nor standard input being the terminal of
// a shell that runs the drive in the background may stop it: writing then fails, and
// reading fails with EIO instead of stopping the process. Nor may a record that reaches
// the file size limit kill it: the write fails with EFBIG, which the record reports.
void ignoreControlSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void announce(const TerminalPlug &plug)
{
    std::printf("%s\n", plug.terminal().slavePath().c_str());
    std::fflush(stdout);
}

int run(const CommandLine &commandLine)
{
    fillStandardDescriptors();
    ignoreControlSignals();
    const int stopSignals = openStopSignals();
    TerminalPlug plug(commandLine.linkPath);
    std::optional<RecordFolder> record;
    if (!commandLine.recordDir.empty())
        record.emplace(commandLine.recordDir);
    RecordFolder *const recordFolder = record ? &*record : nullptr;
    ControlInput control;

    if (commandLine.modbus) {
        ModbusDrive modbus(plug, commandLine, recordFolder);
        announce(plug);
        modbus.run(stopSignals, control);
    } else {
        CommandDrive drive(plug, commandLine, recordFolder);
        announce(plug);
        drive.run(stopSignals, control);
    }
    return 0;
}

}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    switch (commandLine.outcome) {
    case CommandLine::Outcome::ShowHelp:
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    case CommandLine::Outcome::ShowVersion: {
        // A statement that did not reach its reader whole is no answer.
        const std::string statement = CommandLine::versionStatement();
        const bool written = std::fwrite(statement.data(), 1, statement.size(), stdout) == statement.size();
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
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
