#pragma once

#include <pthread.h>

#include <cstddef>

// While one lives, no new thread of this process can start: the stack each
// one gets by default is made larger than any address space, so the system
// refuses it as it refuses a thread when memory or its limits run out.
class NoNewThreads {
public:
    NoNewThreads()
    {
        ::pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        ::pthread_attr_setstacksize(&huge, std::size_t(1) << 47);
        ::pthread_setattr_default_np(&huge);
        ::pthread_attr_destroy(&huge);
    }
    ~NoNewThreads()
    {
        ::pthread_setattr_default_np(&m_saved);
        ::pthread_attr_destroy(&m_saved);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
    pthread_attr_t m_saved;
};
