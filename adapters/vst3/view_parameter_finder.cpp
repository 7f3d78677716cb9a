// IParameterFinder on the view: the parameter whose control lies under a
// point of the editor, asked of the plug-in through "kit.param-at/1".
#include "guarded.h"
#include "adapters/vst3/component.h"
#include "adapters/vst3/view.h"

namespace kit::vst3 {

const v3_plugin_view_parameter_finder_cpp View::kFinderTable = {
    {kit::guarded<finderQueryInterface, V3_INTERNAL_ERR>, kit::guarded<finderRef>,
     kit::guarded<finderUnref>},
    {kit::guarded<findParameter, V3_INTERNAL_ERR>},
};

View* View::fromFinder(void* s) {
    return ownerOf<View>(s);
}

// All three base calls are handed on to the view's main face, so both faces share one identity and
// one reference count.
v3_result V3_API View::finderQueryInterface(void* s, const v3_tuid iid, void** obj) {
    return queryInterface(&fromFinder(s)->face_, iid, obj);
}
uint32_t V3_API View::finderRef(void* s) {
    return ref(&fromFinder(s)->face_);
}
uint32_t V3_API View::finderUnref(void* s) {
    return unref(&fromFinder(s)->face_);
}

// Passes the host's x and y on unscaled and writes *id only on a hit, so a miss or a refusal
// leaves the caller's value as it was.
v3_result V3_API View::findParameter(void* s, int32_t x, int32_t y, v3_param_id* id) {
    View* view = fromFinder(s);
    const clap_plugin* plugin = view->component_->plugin();
    // The editor must exist before the plug-in is asked: without one, no control lies under the
    // point.
    if (!id || !plugin || !view->guiCreated_) return V3_FALSE;
    const auto* at = static_cast<const kit_clap_plugin_param_at*>(
        plugin->get_extension(plugin, KIT_CLAP_EXT_PARAM_AT));
    clap_id found = CLAP_INVALID_ID;
    if (!at || !at->find(plugin, x, y, &found)) return V3_FALSE;
    *id = found;
    return V3_OK;
}

}  // namespace kit::vst3
