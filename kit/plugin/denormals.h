// Flush-to-zero and denormals-are-zero for the lifetime of the guard; the
// caller's floating-point control is restored afterwards.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace kit {

// Keeps the calling thread's floating-point control register in saved_, turns on the flushing
// bits, and writes the old value back on destruction. The register belongs to the thread, so a
// guard must end on the thread that made it, and nested guards in reverse order.
class ScopedNoDenormals {
  public:
#if defined(__SSE__) || defined(_M_X64)
    ScopedNoDenormals() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedNoDenormals() {
        _mm_setcsr(saved_);
    }

  private:
    static constexpr uint32_t kFlushToZero = 0x8000;
    static constexpr uint32_t kDenormalsAreZero = 0x0040;
    uint32_t saved_;
#elif defined(__aarch64__)
    ScopedNoDenormals() {
        asm volatile("mrs %0, fpcr" : "=r"(saved_));
        // Only this bit is added; the rounding mode and other settings stay the caller's.
        uint64_t flushed = saved_ | (uint64_t(1) << 24);
        asm volatile("msr fpcr, %0" : : "r"(flushed));
    }
    ~ScopedNoDenormals() {
        asm volatile("msr fpcr, %0" : : "r"(saved_));
    }

  private:
    uint64_t saved_;
#endif
    // A copy would restore the register a second time, possibly too early.
    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;
};

}  // namespace kit
