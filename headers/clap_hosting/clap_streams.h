// CLAP byte streams for the hosts' side of "clap.state": a face derives from
// InStream or OutStream and writes only how its bytes move; the C record and
// its guard are here once. TextOutStream and TextInStream hold the bytes in
// memory.
#pragma once

#include "guarded.h"

#include <clap/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kit::hosting {

class InStream {
  public:
    InStream() : clap_{this, guarded<&InStream::call, -1>} {}
    virtual ~InStream() = default;
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;
    const clap_istream* clap() const { return &clap_; }

  protected:
    // Bytes read into buffer (at most size), 0 at the end, -1 on an error.
    virtual int64_t read(void* buffer, uint64_t size) = 0;

  private:
    static int64_t CLAP_ABI call(const clap_istream* s, void* buffer, uint64_t size) {
        return static_cast<InStream*>(s->ctx)->read(buffer, size);
    }
    clap_istream clap_;
};

class OutStream {
  public:
    OutStream() : clap_{this, guarded<&OutStream::call, -1>} {}
    virtual ~OutStream() = default;
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    const clap_ostream* clap() const { return &clap_; }

  protected:
    // Bytes taken from buffer (at most size), -1 on an error.
    virtual int64_t write(const void* buffer, uint64_t size) = 0;

  private:
    static int64_t CLAP_ABI call(const clap_ostream* s, const void* buffer, uint64_t size) {
        return static_cast<OutStream*>(s->ctx)->write(buffer, size);
    }
    clap_ostream clap_;
};

// Appends everything written to `text`; out of memory is a failed write.
class TextOutStream final : public OutStream {
  public:
    std::string text;

  private:
    int64_t write(const void* buffer, uint64_t size) override {
        text.append(static_cast<const char*>(buffer), size);
        return int64_t(size);
    }
};

// Reads `text`, which must outlive the stream, to its end.
class TextInStream final : public InStream {
  public:
    explicit TextInStream(std::string_view text) : text_(text) {}

  private:
    int64_t read(void* buffer, uint64_t size) override {
        const size_t n = size_t(std::min<uint64_t>(size, text_.size() - at_));
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return int64_t(n);
    }
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace kit::hosting
