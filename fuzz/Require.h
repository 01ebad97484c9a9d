// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A property every fuzz input must keep: a broken one stops the run with the
// property's text, and libFuzzer saves the input that broke it.
#include <cstdio>
#include <cstdlib>

#define Require(condition)                                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s (line %d)\n", #condition, __LINE__);                             \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
