/*
 * Loads a UI library with dlopen, picks the descriptor whose URI matches and instantiates it with
 * four host features. Calls to the UI go through that descriptor's function table; calls back
 * arrive in static functions that turn the opaque handle into the object again and append to its
 * public vectors. A constructor that fails leaves the handle null, so a caller checks ok() before
 * idle, portEvent or resize, which use the descriptor unchecked.
 */
#include "ui_host.h"

#include <lv2/instance-access/instance-access.h>

#include <dlfcn.h>
#include <cstring>

namespace lv2test {

UiHost::UiHost(Plugin& plugin, const std::string& binary, const char* uiUri, uintptr_t parent) {
    library_ = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    const auto entry =
        reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
    // entry(i) returns null past the last index, so without a match the loop ends with descriptor_
    // null; a missing entry symbol leaves it null as well.
    for (uint32_t i = 0; entry && (descriptor_ = entry(i)); ++i)
        if (std::strcmp(descriptor_->URI, uiUri) == 0) break;
    if (!descriptor_) return;
    // Both structs are members, not locals, because the UI may call through them long after the
    // constructor returns.
    resize_ = {this, requestResize};
    touch_ = {this, touch};
    const LV2_Feature instance = {LV2_INSTANCE_ACCESS_URI,
                                  lilv_instance_get_handle(plugin.instance())};
    const LV2_Feature parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature resizeFeature = {LV2_UI__resize, &resize_};
    const LV2_Feature touchFeature = {LV2_UI__touch, &touch_};
    const LV2_Feature* features[] = {&instance, &parentFeature, &resizeFeature, &touchFeature,
                                     nullptr};
    handle_ = descriptor_->instantiate(descriptor_, lilv_node_as_uri(plugin.uri()), "", write, this,
                                       &widget_, features);
}

UiHost::~UiHost() {
    // cleanup is code inside the library, so it has to run before dlclose can unmap it.
    if (handle_) descriptor_->cleanup(handle_);
    if (library_) dlclose(library_);
}

int UiHost::idle() {
    const auto* idle = descriptor_->extension_data
                           ? static_cast<const LV2UI_Idle_Interface*>(
                                 descriptor_->extension_data(LV2_UI__idleInterface))
                           : nullptr;
    return idle ? idle->idle(handle_) : -1;
}

void UiHost::portEvent(uint32_t port, float value) {
    descriptor_->port_event(handle_, port, sizeof value, 0, &value);
}

int UiHost::resize(int width, int height) {
    const auto* r =
        descriptor_->extension_data
            ? static_cast<const LV2UI_Resize*>(descriptor_->extension_data(LV2_UI__resize))
            : nullptr;
    return r ? r->ui_resize(handle_, width, height) : -1;
}

void UiHost::write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol,
                   const void* buffer) {
    // Protocol 0 is a plain float for a control port; other writes are dropped, not recorded.
    if (size == sizeof(float) && protocol == 0)
        static_cast<UiHost*>(self)->writes.push_back({port, *static_cast<const float*>(buffer)});
}

int UiHost::requestResize(LV2UI_Feature_Handle self, int width, int height) {
    static_cast<UiHost*>(self)->resizeRequests.push_back({width, height});
    return 0;
}

void UiHost::touch(LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
    static_cast<UiHost*>(self)->touches.push_back({port, grabbed});
}

}  // namespace lv2test
