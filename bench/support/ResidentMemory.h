#pragma once

#include <cstdio>

#include <unistd.h>

// The bytes of the process now in memory, as /proc/self/statm counts them;
// 0 when it cannot be read.
inline double ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE));
}
