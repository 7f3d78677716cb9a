/*
 * Prints the failed expectation and flushes it before abort ends the process.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace dorvfuzz {

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace dorvfuzz
