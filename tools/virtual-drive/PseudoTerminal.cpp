/*
 * Sets up a pseudo-terminal pair in the constructor and closes both ends in the destructor. The
 * order of the steps matters: the slave can be opened only once the master has been granted and
 * unlocked, and raw mode is set through the open slave.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

PseudoTerminal::PseudoTerminal()
{
    try {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0)
            fail("posix_openpt");
        if (grantpt(m_master) != 0)
            fail("grantpt");
        if (unlockpt(m_master) != 0)
            fail("unlockpt");
        const char *name = ptsname(m_master);
        if (!name)
            fail("ptsname");
        // Copied at once, since ptsname may return a static buffer that a later call overwrites.
        m_slavePath = name;

        m_slave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slave < 0)
            fail(m_slavePath.c_str());
        termios settings {};
        if (tcgetattr(m_slave, &settings) != 0)
            fail("tcgetattr");
        cfmakeraw(&settings);
        if (tcsetattr(m_slave, TCSANOW, &settings) != 0)
            fail("tcsetattr");

        // The flags are read first so that adding O_NONBLOCK keeps the others.
        const int flags = fcntl(m_master, F_GETFL);
        if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl");
    } catch (...) {
        // The destructor does not run when the constructor throws, so whatever was opened is
        // closed here; -1 marks an end not yet opened.
        if (m_slave >= 0)
            close(m_slave);
        if (m_master >= 0)
            close(m_master);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    close(m_slave);
    close(m_master);
}
