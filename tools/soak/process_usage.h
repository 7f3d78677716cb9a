// What this process costs: CPU time used so far and its memory (resident set
// now and at its peak), read from the kernel.
#pragma once

#include <cstdint>

namespace soak {

// User plus system CPU time of every thread of the process, in seconds.
double cpuSeconds();

struct Memory {
    uint64_t residentKb = 0;  // VmRSS
    uint64_t peakKb = 0;      // VmHWM
};
// From /proc/self/status; zeros when it cannot be read.
Memory memory();

}  // namespace soak
