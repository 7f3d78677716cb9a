// Counts calls of the malloc family while an AllocationCount lives. A program
// that links support/alloc_count.cpp replaces malloc, calloc, realloc, free and
// the aligned forms with counting ones; a plug-in loaded with dlopen resolves
// them to these definitions like everything else in the process. One count at
// a time; calls from every thread are counted.
#pragma once

namespace testsupport {

class AllocationCount {
  public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Calls so far.
    long calls() const;
};

}  // namespace testsupport
