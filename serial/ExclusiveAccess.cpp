/*
 * Claims an open terminal descriptor by combining its exclusive flag with a file lock, and later
 * gives the flag back.
 */
#include "serial/ExclusiveAccess.h"

#include <cerrno>

#include <sys/file.h>
#include <sys/ioctl.h>

int TakeExclusively(int fd)
{
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        return EBUSY;
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    ::ioctl(fd, TIOCEXCL);
    return 0;
}

void ReleaseExclusively(int fd)
{
    ::ioctl(fd, TIOCNXCL);
}
