// The state text reader on a live plug-in through "clap.state": any bytes,
// delivered in pieces of any size by a stream that may fail part-way, are
// either refused with nothing changed, or loaded; then the saved text loads
// again and saves to the same text (see below), and every parameter is
// finite and in range.
//
// What the format cannot carry is given up on the way: a text value that
// ends in carriage returns loses one each time it is read (the reader takes
// it for a line ending), and the other A/B slot's document loses its carriage
// returns when it is escaped, so that a line of it may read as a text entry
// the next time. So the saved text is read and saved again until it stays the
// same; it must get there, and a step at a time.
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
    for (size_t round = 0;; ++round) {
        check(round <= text.size() + 2, "saving and loading a state never settles");
        check(dorv.load(saved, chunk), "a saved state does not load");
        dorv.checkValues();
        std::string again = dorv.save(chunk);
        if (again == saved) break;
        check(saved.find('\r') != std::string::npos ||
                  saved.find("text.kit.other=") != std::string::npos,
              "a saved state loads to another setting");
        saved = std::move(again);
    }
    return 0;
}
