// A host's VST3 stream seen as a CLAP input or output stream, for "clap.state".
#pragma once

#include "clap_streams.h"

#include <travesty/bstream.h>

namespace kit::vst3 {

class InStream final : public hosting::InStream {
  public:
    explicit InStream(v3_bstream** stream) : stream_(stream) {}

  private:
    int64_t read(void* buffer, uint64_t size) override;
    v3_bstream** stream_;
};

class OutStream final : public hosting::OutStream {
  public:
    explicit OutStream(v3_bstream** stream) : stream_(stream) {}

  private:
    int64_t write(const void* buffer, uint64_t size) override;
    v3_bstream** stream_;
};

}  // namespace kit::vst3
