// The entries every face of a Component begins with: funknown's three, and
// IPluginBase's two, which the component and the controller share. Each
// face's function table points at these.
#pragma once

#include "adapters/vst3/component.h"

namespace kit::vst3::faces {

inline Component* self(void* face) {
    return ownerOf<Component>(face);
}

inline v3_result V3_API queryInterface(void* s, const v3_tuid iid, void** obj) {
    return self(s)->queryInterface(iid, obj);
}
inline uint32_t V3_API ref(void* s) {
    return self(s)->ref();
}
inline uint32_t V3_API unref(void* s) {
    return self(s)->unref();
}

inline v3_result V3_API initialize(void* s, v3_funknown** context) {
    return self(s)->initialize(context);
}
inline v3_result V3_API terminate(void* s) {
    return self(s)->terminate();
}

}  // namespace kit::vst3::faces
