// CLAP byte streams over memory, used to save and load plug-in state. Each
// stream hands over at most a chosen number of bytes per call, so a plug-in
// that assumes one call moves everything is caught, and either stream can be
// told to fail (-1) or dry up (0) once a given number of bytes has gone
// through, so its error paths can be driven on purpose.
#pragma once

#include "clap_streams.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kithost {

inline constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// How a stream behaves once `after` bytes have gone through: every further
// call returns -1 (Error) or 0 (Stall). A call that would cross the limit is
// cut short at it, so exactly `after` bytes are moved.
struct StreamFault {
    enum class Kind { None, Error, Stall };
    Kind kind = Kind::None;
    uint64_t after = 0;
};

class MemoryOutStream final : public kit::hosting::OutStream {
  public:
    explicit MemoryOutStream(uint64_t maxChunk = kUnlimited);
    void setMaxChunk(uint64_t bytes) { maxChunk_ = bytes; }
    void failAfter(uint64_t bytes) { fault_ = {StreamFault::Kind::Error, bytes}; }
    void stallAfter(uint64_t bytes) { fault_ = {StreamFault::Kind::Stall, bytes}; }
    void setFault(StreamFault fault) { fault_ = fault; }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
    // Number of write calls the plug-in made, refused ones included.
    uint32_t calls() const { return calls_; }
    void clear();

  private:
    int64_t write(const void* buffer, uint64_t size) override;

    std::vector<uint8_t> bytes_;
    uint64_t maxChunk_;
    StreamFault fault_;
    uint32_t calls_ = 0;
};

class MemoryInStream final : public kit::hosting::InStream {
  public:
    explicit MemoryInStream(std::span<const uint8_t> bytes, uint64_t maxChunk = kUnlimited);
    explicit MemoryInStream(std::string_view text, uint64_t maxChunk = kUnlimited);
    void setMaxChunk(uint64_t bytes) { maxChunk_ = bytes; }
    void failAfter(uint64_t bytes) { fault_ = {StreamFault::Kind::Error, bytes}; }
    // Reports the end of the stream early, after `bytes` bytes.
    void endAfter(uint64_t bytes) { fault_ = {StreamFault::Kind::Stall, bytes}; }
    void setFault(StreamFault fault) { fault_ = fault; }

    uint64_t position() const { return position_; }
    uint64_t remaining() const { return bytes_.size() - position_; }
    uint32_t calls() const { return calls_; }
    void rewind() { position_ = 0; }

  private:
    int64_t read(void* buffer, uint64_t size) override;

    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
    uint64_t maxChunk_;
    StreamFault fault_;
    uint32_t calls_ = 0;
};

}  // namespace kithost
