#pragma once

#include "cli/CliRequest.h"
#include "cli/PortReport.h"
#include "cli/PortTarget.h"
#include "cli/ProgressPrinter.h"

#include <atomic>
#include <functional>

// One command on one drive, start to end, on the calling thread: its files
// read and checked first, then its own session on the port. Several run at
// once, one thread each.
struct DriveJob {
    const CliRequest& request;
    QString given;  // the --port as given
    PortTarget target;
    int portNumber;  // the target's number in the port map the jobs share
    const std::atomic<bool>& stop;
    std::function<void(const ProgressStep& step)> progress;
    // What the user has to do now (switch the drive off and on for its loader).
    std::function<void(const QString& text)> say;
    // What a command shows as it goes, a line at a time (a Modbus poll's rows);
    // false when it could not be written, which ends the command.
    std::function<bool(const QString& line)> lines;

    // The port's record: who, when, what, and how it ended.
    PortReport Run() const;

private:
    void RunCommand(PortReport& report) const;
};
