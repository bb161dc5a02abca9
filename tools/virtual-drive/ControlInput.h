#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The drive's standard input, where a test or a person controls it, one command a line,
// and its standard output, where each command is answered with one line. The drive runs
// on without it: once standard input ends or cannot be read (a drive in the background of
// a shell may not read the shell's terminal), it is no longer watched.
class ControlInput
{
public:
    // A longer line is not a command; it is answered as too long.
    static constexpr std::size_t maxLineLength = 1024;

    // The descriptor to poll, -1 once it is no longer watched.
    int fd() const;

    // Reads once what is waiting (poll found it readable) and returns the lines that
    // completed, without their line end, a line too long as none. At the end of input a
    // last line without line end counts as well.
    std::vector<std::optional<std::string>> read();

    // Writes an answer line to standard output.
    static void answer(std::string_view text);

private:
    void add(std::string_view bytes, std::vector<std::optional<std::string>> &lines);

    bool m_open = true;
    std::string m_pending;
    bool m_tooLong = false;
};
