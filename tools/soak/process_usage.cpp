/*
 * Reads the kernel's accounting for the calling process: getrusage() for CPU time, and a
 * line-by-line scan of a text file for memory.
 */
#include "process_usage.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace soak {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A timeval splits the time in two: 1 s and 250000 us give 1.25.
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Memory memory() {
    Memory m;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        // sscanf returns 1 only when the label matched and a number followed, so other lines leave
        // both fields alone.
        if (std::sscanf(line, "VmRSS: %llu kB", &kb) == 1) m.residentKb = kb;
        if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1) m.peakKb = kb;
    }
    std::fclose(f);
    return m;
}

}  // namespace soak
