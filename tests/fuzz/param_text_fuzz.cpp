// Parameter texts through "clap.params": text_to_value on any text for every
// parameter gives a finite value inside the range (whole for stepped ones) or
// a refusal; value_to_text of any value fills only the buffer it is given and
// terminates it, and the text shown for a value reads back.
#include "fuzz_plugin.h"

#include <FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using dorvfuzz::check;

namespace {

constexpr char kCanary = '\x5a';

// value_to_text into `size` bytes followed by canaries; the text, or none.
std::optional<std::string> shown(const dorvfuzz::FuzzPlugin& dorv, clap_id id, double v,
                                 uint32_t size) {
    std::vector<char> buffer(size + 8, kCanary);
    const bool ok = dorv.params().value_to_text(dorv.plugin(), id, v, buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i)
        check(buffer[i] == kCanary, "value_to_text wrote past the buffer");
    if (!ok) return std::nullopt;
    check(size > 0, "value_to_text accepted a buffer of 0 bytes");
    const void* end = std::memchr(buffer.data(), 0, size);
    check(end != nullptr, "value_to_text left the text unterminated");
    return std::string(buffer.data());
}

void checkRead(const dorvfuzz::FuzzPlugin& dorv, const clap_param_info* info, clap_id id,
               const std::string& text) {
    double v = 12345.0;
    const bool ok = dorv.params().text_to_value(dorv.plugin(), id, text.c_str(), &v);
    if (!info) {
        check(!ok, "text_to_value read a text for an unknown parameter");
        return;
    }
    if (!ok) return;
    check(std::isfinite(v), "text_to_value gave a value that is not finite");
    check(v >= info->min_value && v <= info->max_value, "text_to_value gave a value out of range");
    if (info->flags & CLAP_PARAM_IS_STEPPED)
        check(v == std::round(v), "text_to_value gave a stepped parameter a fraction");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static dorvfuzz::FuzzPlugin dorv;  // texts leave the instance unchanged
    FuzzedDataProvider in(data, size);

    const uint32_t count = dorv.params().count(dorv.plugin());
    // Mostly a parameter of the table, now and then an id outside it.
    const uint8_t pick = in.ConsumeIntegral<uint8_t>();
    const clap_id id = pick < 240 ? pick % count : in.ConsumeIntegral<uint32_t>();
    clap_param_info infoStore{};
    const clap_param_info* info = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info candidate{};
        if (dorv.params().get_info(dorv.plugin(), i, &candidate) && candidate.id == id) {
            infoStore = candidate;
            info = &infoStore;
        }
    }

    const double number = in.ConsumeFloatingPoint<double>();
    const uint32_t capacity = in.ConsumeIntegralInRange<uint32_t>(0, 40);
    const std::string text = in.ConsumeRemainingBytesAsString();

    checkRead(dorv, info, id, text);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info each{};
        dorv.params().get_info(dorv.plugin(), i, &each);
        checkRead(dorv, &each, each.id, text);
    }

    // Any value shows in any buffer; the full text of a finite value reads back.
    const std::optional<std::string> cut = shown(dorv, id, number, capacity);
    if (!info) {
        check(!cut, "value_to_text showed a value of an unknown parameter");
        return 0;
    }
    const std::optional<std::string> full = shown(dorv, id, number, CLAP_NAME_SIZE);
    check(full.has_value(), "value_to_text refused a full buffer");
    if (cut) check(full->compare(0, cut->size(), *cut) == 0, "a cut text is not a prefix");
    if (std::isfinite(number)) {
        double back = 0;
        check(dorv.params().text_to_value(dorv.plugin(), id, full->c_str(), &back),
              "the text shown for a value does not read back");
    }
    dorv.checkValues();
    return 0;
}
