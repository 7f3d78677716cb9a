// The LV2 state of an instance: the CLAP plug-in's whole state, as the one
// string property <plug-in URI>#state.
#include "guarded.h"
#include "kit/lv2/instance.h"

#include <clap/stream.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kit::lv2 {
namespace {

// Takes each chunk whole and appends it to the string behind ctx, so a plug-in may write its state
// in as many pieces as it likes. Running out of memory ends as -1, CLAP's write error, and no
// exception crosses the C interface.
int64_t CLAP_ABI writeText(const clap_ostream* stream, const void* buffer, uint64_t size) {
    try {
        static_cast<std::string*>(stream->ctx)->append(static_cast<const char*>(buffer), size);
        return int64_t(size);
    } catch (...) {
        return -1;
    }
}

struct Reader {
    const char* text;
    size_t size;
    size_t at = 0;
};

// Hands out at most what is left and moves on; once the text is used up it returns 0, CLAP's end
// of stream. Ten bytes read through a 4-byte buffer come as 4, 4, 2 and then 0.
int64_t CLAP_ABI readText(const clap_istream* stream, void* buffer, uint64_t size) {
    auto* r = static_cast<Reader*>(stream->ctx);
    const size_t n = std::min<size_t>(size, r->size - r->at);
    std::memcpy(buffer, r->text + r->at, n);
    r->at += n;
    return int64_t(n);
}

}  // namespace

LV2_State_Status Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!state_ || !store || !stateKey_) return LV2_STATE_ERR_NO_FEATURE;
    std::string text;
    try {
        const clap_ostream out = {&text, kit::guarded<writeText, -1>};
        if (!state_->save(plugin_, &out)) return LV2_STATE_ERR_UNKNOWN;
        // An atom string carries its terminating zero.
        return store(handle, stateKey_, text.c_str(), text.size() + 1, atomString_,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (...) {  // out of memory
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Instance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!state_ || !retrieve || !stateKey_) return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* value = static_cast<const char*>(retrieve(handle, stateKey_, &size, &type, &flags));
    if (!value) return LV2_STATE_ERR_NO_PROPERTY;
    // The host hands back whatever type was stored under the key, so the type is checked before
    // the bytes are read as text.
    if (type != atomString_) return LV2_STATE_ERR_BAD_TYPE;
    // Stops before the terminating zero that save stored, and at size if the value has none.
    Reader reader{value, strnlen(value, size)};
    const clap_istream in = {&reader, kit::guarded<readText, -1>};
    if (!state_->load(plugin_, &in)) return LV2_STATE_ERR_UNKNOWN;
    readPluginValues();
    return LV2_STATE_SUCCESS;
}

}  // namespace kit::lv2
