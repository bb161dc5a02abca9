#pragma once

#include <QByteArrayView>

#include <mutex>

#include <unistd.h>

// The one writer of korvant-cli's standard output: records, rows, tables and
// answers, from every job's thread. Each Write is a text of whole lines,
// written with one write() and its short writes carried on, so that a reader
// never gets a record cut in two; on a regular file, a text that could not go
// whole is cut off again, and the file ends with the last whole one. The
// first write that fails stops every later one: a reader that left or a full
// disk gets nothing more, and Error says why.
class StandardOutput {
public:
    StandardOutput() = default;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // False when the text did not go out whole, now or at an earlier write.
    bool Write(QByteArrayView bytes);
    // The errno of the write that failed; 0 while none has.
    int Error() const;

private:
    static constexpr int kDescriptor = STDOUT_FILENO;
    mutable std::mutex m_lock;
    int m_error = 0;
};

// A standard descriptor (0, 1 or 2) that the tool was started without is
// taken by /dev/null opened for reading, before anything else is opened: a
// port opened later would otherwise get its number, and the output meant for
// the user would go to the drive. A write to it fails (EBADF), as a write to
// the closed descriptor would.
void HoldClosedStandardDescriptors();

// Whether two descriptors lead to one open stream (2>&1, or both to one
// pipe or file).
bool SameStream(int first, int second);
