#pragma once

#include "cli/CliRequest.h"
#include "cli/PortReport.h"
#include "cli/PortTarget.h"
#include "core/DialogueHost.h"

#include <atomic>
#include <functional>

// One command on one drive, start to end, on the calling thread: its files
// read and checked first, then its own session on the port. Several run at
// once, one thread each.
struct DriveJob {
    const CliRequest& request;
    PortTarget target;
    int portNumber;  // the target's number in the port map the jobs share
    const std::atomic<bool>& stop;
    std::function<void(DialogueHost::Stage stage, qsizetype sent, qsizetype total)> progress;
    // What a command shows as it goes, a line at a time (a Modbus poll's rows).
    std::function<void(const QString& line)> lines;

    PortReport Run() const;
};
