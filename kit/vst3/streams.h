// A host's VST3 stream seen as a CLAP input or output stream, for "clap.state".
#pragma once

#include <clap/stream.h>
#include <travesty/bstream.h>

namespace kit::vst3 {

class InStream {
  public:
    explicit InStream(v3_bstream** stream);
    const clap_istream* clap() const { return &clap_; }

  private:
    static int64_t CLAP_ABI read(const clap_istream* s, void* buffer, uint64_t size);
    v3_bstream** stream_;
    clap_istream clap_;
};

class OutStream {
  public:
    explicit OutStream(v3_bstream** stream);
    const clap_ostream* clap() const { return &clap_; }

  private:
    static int64_t CLAP_ABI write(const clap_ostream* s, const void* buffer, uint64_t size);
    v3_bstream** stream_;
    clap_ostream clap_;
};

}  // namespace kit::vst3
