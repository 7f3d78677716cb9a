// The LV2 state of an instance: the CLAP plug-in's whole state, as the one
// string property <plug-in URI>#state.
#include "adapters/lv2/instance.h"

#include "clap_streams.h"

#include <clap/stream.h>

#include <cstring>
#include <string>

namespace kit::lv2 {

LV2_State_Status Instance::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!state_ || !store || !stateKey_) return LV2_STATE_ERR_NO_FEATURE;
    try {
        hosting::TextOutStream out;
        if (!state_->save(plugin_, out.clap())) return LV2_STATE_ERR_UNKNOWN;
        // An atom string carries its terminating zero.
        const std::string& text = out.text;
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
    if (type != atomString_) return LV2_STATE_ERR_BAD_TYPE;
    hosting::TextInStream in(std::string_view(value, strnlen(value, size)));
    if (!state_->load(plugin_, in.clap())) return LV2_STATE_ERR_UNKNOWN;
    readPluginValues();
    return LV2_STATE_SUCCESS;
}

}  // namespace kit::lv2
