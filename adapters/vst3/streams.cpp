#include "adapters/vst3/streams.h"

#include "adapters/vst3/com.h"
#include "adapters/vst3/tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kit::vst3 {
namespace {

int32_t chunk(uint64_t size) {
    return int32_t(std::min<uint64_t>(size, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int64_t InStream::read(void* buffer, uint64_t size) {
    int32_t done = 0;
    tableOf<BStreamTable>(stream_)->stream.read(stream_, buffer, chunk(size), &done);
    // Hosts differ in what they answer at the end of a stream; whatever the
    // result, no bytes read means the end.
    return std::max(done, 0);
}

int64_t OutStream::write(const void* buffer, uint64_t size) {
    int32_t done = 0;
    if (tableOf<BStreamTable>(stream_)->stream.write(stream_, const_cast<void*>(buffer),
                                                     chunk(size), &done) != V3_OK)
        return -1;
    return done < 0 ? -1 : done;
}

}  // namespace kit::vst3
