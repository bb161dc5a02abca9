#include "LinePump.h"

#include "ByteRecorder.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

LinePump::LinePump(int masterFd, ByteRecorder *recorder)
    : m_master(masterFd)
    , m_recorder(recorder)
{
}

bool LinePump::receive(bool answer)
{
    char buffer[4096];
    const ssize_t count = read(m_master, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return false;
    if (count <= 0)
        fail("read from the terminal");
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    if (m_recorder && !m_recorder->record(bytes))
        fail("write to the record file");
    if (answer)
        m_outgoing += m_drive.receive(bytes);
    return true;
}

void LinePump::send()
{
    const ssize_t written = write(m_master, m_outgoing.data(), m_outgoing.size());
    if (written < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return;
        fail("write to the terminal");
    }
    m_outgoing.erase(0, static_cast<std::size_t>(written));
}
