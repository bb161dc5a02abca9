#include "serial/ExclusiveAccess.h"

#include <atomic>
#include <cerrno>

#include <sys/file.h>
#include <sys/ioctl.h>

namespace {

// The descriptors in exclusive mode, each as its number + 1 (0: a free
// place), where a signal handler can read them without a lock. More ports
// than places at once are still released as they close.
constexpr int kPlaces = 256;
std::atomic<int> g_held[kPlaces];
static_assert(std::atomic<int>::is_always_lock_free);

void Remember(int fd)
{
    for (std::atomic<int>& place : g_held) {
        int free = 0;
        if (place.compare_exchange_strong(free, fd + 1))
            return;
    }
}

void Forget(int fd)
{
    for (std::atomic<int>& place : g_held) {
        int held = fd + 1;
        if (place.compare_exchange_strong(held, 0))
            return;
    }
}

}  // namespace

int TakeExclusively(int fd)
{
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        return EBUSY;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EBUSY : errno;
    if (::ioctl(fd, TIOCEXCL) == 0)
        Remember(fd);
    return 0;
}

void ReleaseExclusively(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    Forget(fd);
}

void ReleaseEveryExclusiveHold()
{
    for (std::atomic<int>& place : g_held) {
        if (const int held = place.exchange(0); held != 0)
            ::ioctl(held - 1, TIOCNXCL);
    }
}
