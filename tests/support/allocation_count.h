// Counts allocations: a program that links support/allocation_count.cpp
// replaces the malloc family with versions that count every call made while
// counting is on. A plug-in loaded with dlopen resolves malloc to them like
// everything else in the process. Not for sanitizer or Windows builds, whose
// allocators cannot be replaced.
#pragma once

#include <atomic>

extern std::atomic<bool> counting;
extern std::atomic<long> calls;

// Counts from construction to destruction; `calls` holds the count.
struct Counting {
    Counting() {
        calls = 0;
        counting = true;
    }
    ~Counting() { counting = false; }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};
