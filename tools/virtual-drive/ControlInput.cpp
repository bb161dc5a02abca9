/*
 * Joins the pieces read from standard input into lines, with m_pending and m_tooLong carrying the
 * state of an unfinished line from one read to the next.
 */
#include "ControlInput.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

int ControlInput::fd() const
{
    return m_open ? STDIN_FILENO : -1;
}

// Standard input is left blocking, as it may be shared with a shell; poll has found
// something to read, so one read does not wait.
std::vector<std::optional<std::string>> ControlInput::read()
{
    std::vector<std::optional<std::string>> lines;
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Nothing was read, but the input has not ended, so it stays watched.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return lines;
    if (count > 0) {
        add(std::string_view(buffer, static_cast<std::size_t>(count)), lines);
        return lines;
    }
    m_open = false;
    if (m_tooLong)
        lines.emplace_back();
    else if (!m_pending.empty())
        lines.emplace_back(std::move(m_pending));
    m_pending.clear();
    return lines;
}

void ControlInput::add(std::string_view bytes, std::vector<std::optional<std::string>> &lines)
{
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view part = bytes.substr(0, lf);
        if (!m_tooLong)
            m_pending.append(part);
        // A line of 1024 bytes passes, one of 1025 does not. Its text is dropped and m_tooLong
        // skips the rest up to the line feed, which bounds the memory held.
        if (m_pending.size() > maxLineLength) {
            m_pending.clear();
            m_tooLong = true;
        }
        if (lf == std::string_view::npos)
            return;
        bytes.remove_prefix(lf + 1);
        if (m_tooLong)
            lines.emplace_back();
        else
            lines.emplace_back(std::move(m_pending));
        // A moved-from string has an unspecified value, so it is emptied before the next line.
        m_pending.clear();
        m_tooLong = false;
    }
}

void ControlInput::answer(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Without the flush an answer could wait in the buffer when standard output is a pipe.
    std::fflush(stdout);
}
