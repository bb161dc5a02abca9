#pragma once

#include "cli/DriveJob.h"
#include "cli/PortReport.h"

#include <QString>

#include <functional>

// The Modbus master's commands on one port (modbus read, write, scan and
// poll), on the calling thread. A poll hands each line to `showLine` as it comes
// (its CSV heading and rows, or a JSON object per cycle), and ends when one
// could not be written; the others report what they found in the port's
// report, as the drive's commands do.
void RunModbusJob(const DriveJob& job, PortReport& report, const std::function<bool(const QString& line)>& showLine);
