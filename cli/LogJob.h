#pragma once

#include "cli/DriveJob.h"
#include "cli/PortReport.h"

#include <QString>

#include <functional>

// korvant-cli log on one port, on the calling thread: the stream's values
// (see ValueStreamReader) for --seconds, or until the stop when none was
// given, each batch of lines handed to `showLines` as it comes (see
// LogFormat). Ends early when the device goes away, or when `showLines`
// could not write them.
void RunLogJob(const DriveJob& job, PortReport& report, const std::function<bool(const QString& lines)>& showLines);
