/*
 * Replaces the C library's allocation functions: each one calls note() and then passes the request
 * to glibc's own __libc_ entry point, which keeps it from calling itself. note() adds to the total
 * only while counting is on.
 */
#include "support/allocation_count.h"

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

std::atomic<bool> counting{false};
std::atomic<long> calls{0};

namespace {

void note() {
    // Relaxed order is enough, as the counter guards no other data.
    if (counting.load(std::memory_order_relaxed)) calls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    note();
    return __libc_realloc(p, size);
}
void free(void* p) {
    // Freeing null releases nothing, so it is not counted.
    if (p) note();
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    note();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;  // ENOMEM
}
}
