#pragma once

#include <string>
#include <string_view>

// Writes bytes to a file, unchanged, each piece written through at once so that a
// reader of the file sees it as soon as the drive has it. The file starts empty.
class ByteRecorder
{
public:
    // Throws std::system_error when the file cannot be opened.
    explicit ByteRecorder(const std::string &path);
    ~ByteRecorder();

    ByteRecorder(const ByteRecorder &) = delete;
    ByteRecorder &operator=(const ByteRecorder &) = delete;

    // Returns false, with errno set, when the bytes could not all be written.
    bool record(std::string_view bytes);

private:
    int m_fd = -1;
};
