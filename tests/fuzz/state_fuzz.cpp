// The state text reader on a live plug-in through "clap.state": any bytes,
// delivered in pieces of any size by a stream that may fail part-way, are
// either refused with nothing changed, or loaded; then the saved text loads
// again and saves to the same text, and every parameter is finite and in
// range.
//
// One thing the format cannot carry: a text value that ends in carriage
// returns loses one each time it is read, since the reader takes it for a
// line ending. The saved text is therefore read and saved again until it has
// none left before a line feed; from there on it must stay the same.
#include "fuzz_plugin.h"

#include <FuzzedDataProvider.h>

#include <string>

using dorvfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const uint8_t pieces = in.ConsumeIntegral<uint8_t>();
    const uint64_t chunk = pieces == 0 ? UINT64_MAX : pieces;
    kithost::StreamFault fault;
    const uint8_t faultAt = in.ConsumeIntegral<uint8_t>();
    if (faultAt >= 0xF0) fault = {kithost::StreamFault::Kind::Error, uint64_t(faultAt - 0xF0) * 16};
    const std::string text = in.ConsumeRemainingBytesAsString();

    dorvfuzz::FuzzPlugin dorv;
    const std::string before = dorv.save(chunk);
    if (!dorv.load(text, chunk, fault)) {
        check(dorv.save() == before, "a refused state changed the setting");
        return 0;
    }
    check(fault.kind == kithost::StreamFault::Kind::None || fault.after > text.size(),
          "a state was loaded from a stream that failed");
    dorv.checkValues();
    std::string saved = dorv.save(chunk);
    for (size_t round = 0; saved.find("\r\n") != std::string::npos && round <= text.size();
         ++round) {
        check(dorv.load(saved, chunk), "a saved state does not load");
        saved = dorv.save(chunk);
    }
    check(dorv.load(saved, chunk), "a saved state does not load");
    dorv.checkValues();
    check(dorv.save() == saved, "a saved state loads to another setting");
    return 0;
}
