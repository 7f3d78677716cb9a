/*
 * Copies bytes between a caller's buffer and a vector, with one shared function deciding how many
 * each call may move. Writes append and reads advance a position, and those byte totals, not the
 * call counts, decide when a fault fires.
 */
#include "host/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace kithost {
namespace {

// Bytes one call may move, or -1 / 0 once the fault has fired.
int64_t grant(uint64_t moved, uint64_t requested, uint64_t maxChunk, const StreamFault& fault) {
    uint64_t n = std::min(requested, maxChunk);
    if (fault.kind != StreamFault::Kind::None) {
        // Returning here keeps the subtraction below from wrapping. With after = 10 and 8 bytes
        // moved, a request for 5 gets 2, and the next call -1 or 0.
        if (moved >= fault.after) return fault.kind == StreamFault::Kind::Error ? -1 : 0;
        n = std::min(n, fault.after - moved);
    }
    // A count that does not fit the return type is simply cut.
    return static_cast<int64_t>(std::min<uint64_t>(n, std::numeric_limits<int64_t>::max()));
}

}  // namespace

MemoryOutStream::MemoryOutStream(uint64_t maxChunk) : maxChunk_(maxChunk) {}

void MemoryOutStream::clear() {
    // This also restarts the fault's byte count, which is the vector's size; the fault itself
    // stays set.
    bytes_.clear();
    calls_ = 0;
}

int64_t MemoryOutStream::write(const void* buffer, uint64_t size) {
    ++calls_;
    if (!buffer && size > 0) return -1;
    const int64_t n = grant(bytes_.size(), size, maxChunk_, fault_);
    if (n > 0) {
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), p, p + n);
    }
    return n;
}

MemoryInStream::MemoryInStream(std::span<const uint8_t> bytes, uint64_t maxChunk)
    : bytes_(bytes.begin(), bytes.end()), maxChunk_(maxChunk) {}

MemoryInStream::MemoryInStream(std::string_view text, uint64_t maxChunk)
    : MemoryInStream(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                     maxChunk) {}

int64_t MemoryInStream::read(void* buffer, uint64_t size) {
    ++calls_;
    if (!buffer && size > 0) return -1;
    // Zero at the end of the data, so read returns 0 there unless an Error fault is due.
    const uint64_t wanted = std::min(size, remaining());
    const int64_t n = grant(position_, wanted, maxChunk_, fault_);
    if (n > 0) {
        std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += static_cast<uint64_t>(n);
    }
    return n;
}

}  // namespace kithost
