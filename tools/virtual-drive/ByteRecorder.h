#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Writes bytes to a file, unchanged, each piece written through at once so that a
// reader of the file sees it as soon as the drive has it, and whole or not at all: a
// line of a record never ends half-way when the disk fills. The file starts empty.
class ByteRecorder
{
public:
    // Throws std::system_error when the file cannot be opened.
    explicit ByteRecorder(const std::string &path);
    ~ByteRecorder();

    ByteRecorder(const ByteRecorder &) = delete;
    ByteRecorder &operator=(const ByteRecorder &) = delete;

    // Returns false, with errno set, when the bytes could not all be written; what of
    // them was is taken out again.
    bool record(std::string_view bytes);

private:
    int m_fd = -1;
    off_t m_size = 0;
};
