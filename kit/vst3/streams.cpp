/*
 * Lets a plug-in load and save its state through the host's VST3 stream. The CLAP callbacks find
 * their object through ctx and call the stream directly, without buffering. The stream pointer is
 * kept without taking a reference, so the stream must outlive the object.
 */
#include "kit/vst3/streams.h"

#include "guarded.h"
#include "kit/vst3/com.h"
#include "kit/vst3/tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kit::vst3 {
namespace {

int32_t chunk(uint64_t size) {
    // VST3 counts bytes in an int32_t: a request for 3000000000 is cut to 2147483647, and the
    // caller has to ask again for the rest.
    return int32_t(std::min<uint64_t>(size, std::numeric_limits<int32_t>::max()));
}

}  // namespace

InStream::InStream(v3_bstream** stream) : stream_(stream) {
    clap_.ctx = this;
    clap_.read = kit::guarded<read, -1>;
}

int64_t CLAP_ABI InStream::read(const clap_istream* s, void* buffer, uint64_t size) {
    auto* self = static_cast<InStream*>(s->ctx);
    int32_t done = 0;
    tableOf<BStreamTable>(self->stream_)->stream.read(self->stream_, buffer, chunk(size), &done);
    // Hosts differ in what they answer at the end of a stream; whatever the
    // result, no bytes read means the end.
    return std::max(done, 0);
}

OutStream::OutStream(v3_bstream** stream) : stream_(stream) {
    clap_.ctx = this;
    clap_.write = kit::guarded<write, -1>;
}

int64_t CLAP_ABI OutStream::write(const clap_ostream* s, const void* buffer, uint64_t size) {
    auto* self = static_cast<OutStream*>(s->ctx);
    int32_t done = 0;
    if (tableOf<BStreamTable>(self->stream_)
            ->stream.write(self->stream_, const_cast<void*>(buffer), chunk(size), &done) != V3_OK)
        return -1;
    return done < 0 ? -1 : done;
}

}  // namespace kit::vst3
