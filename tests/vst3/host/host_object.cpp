/*
 * Implements the reference-counting and query calls of host-side objects: each recovers the owner
 * from the interface pointer, and a successful query retains the face it hands out.
 */
#include "host/host_object.h"

namespace vst3host {

v3_result V3_API HostObject::queryInterface(void* self, const v3_tuid iid, void** obj) {
    void* face = kit::vst3::ownerOf<HostObject>(self)->find(iid);
    *obj = face;
    if (!face) return V3_NO_INTERFACE;
    kit::vst3::retain(face);
    return V3_OK;
}

uint32_t V3_API HostObject::refFace(void* self) {
    return kit::vst3::ownerOf<HostObject>(self)->ref();
}

uint32_t V3_API HostObject::unrefFace(void* self) {
    return kit::vst3::ownerOf<HostObject>(self)->unref();
}

}  // namespace vst3host
