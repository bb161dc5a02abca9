#pragma once

#include <cstdio>
#include <cstdlib>

// A property of a reader that failed: libFuzzer keeps the input that made it
// fail, as it keeps one that crashes.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
