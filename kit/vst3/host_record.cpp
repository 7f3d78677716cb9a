/*
 * Gives the plug-in its clap_host and passes what it asks for on to the Component. The constructor
 * stores the Component's address in host_data; callbacks that need it fetch it through owner and
 * forward the call at once, while the others log, do nothing or return false. getExtension hands
 * out constant tables of these callbacks by name. The callbacks neither lock nor queue, so a
 * request reaches the Component on the thread that made it.
 */
#include "kit/vst3/host_record.h"

#include "clap_extras.h"
#include "guarded.h"
#include "kit/vst3/component.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstdio>
#include <cstring>

namespace kit::vst3 {
namespace {

// Relies on host_data as the constructor set it. The cast is unchecked, so the field must go on
// holding a Component pointer and no other type.
Component& owner(const clap_host* host) {
    return *static_cast<Component*>(host->host_data);
}

// ---- clap.log: warnings and worse go to the standard error stream -----------
void CLAP_ABI logMessage(const clap_host*, kit_clap_log_severity severity, const char* msg) {
    // The text goes through %s, so a percent sign in it is printed and not taken as a format. A
    // null message is dropped.
    if (severity >= KIT_CLAP_LOG_WARNING && msg) std::fprintf(stderr, "%s\n", msg);
}
const kit_clap_host_log kLog = {kit::guarded<logMessage>};

// ---- clap.params --------------------------------------------------------------
void CLAP_ABI paramsRescan(const clap_host* host, clap_param_rescan_flags flags) {
    owner(host).rescan(flags);
}
void CLAP_ABI paramsClear(const clap_host*, clap_id, clap_param_clear_flags) {}
void CLAP_ABI paramsRequestFlush(const clap_host* host) {
    owner(host).requestFlush();
}
// Filled by position: the callbacks must stand in the order of the fields in clap_host_params.
const clap_host_params kParams = {kit::guarded<paramsRescan>, kit::guarded<paramsClear>,
                                  kit::guarded<paramsRequestFlush>};

// ---- clap.gui -------------------------------------------------------------------
void CLAP_ABI guiResizeHintsChanged(const clap_host*) {}
bool CLAP_ABI guiRequestResize(const clap_host* host, uint32_t width, uint32_t height) {
    return owner(host).requestResize(width, height);
}
// VST3 has no way for a plug-in to show or hide its own view.
bool CLAP_ABI guiRequestShow(const clap_host*) {
    return false;
}
bool CLAP_ABI guiRequestHide(const clap_host*) {
    return false;
}
void CLAP_ABI guiClosed(const clap_host*, bool) {}
const clap_host_gui kGui = {kit::guarded<guiResizeHintsChanged>, kit::guarded<guiRequestResize>,
                            kit::guarded<guiRequestShow>, kit::guarded<guiRequestHide>,
                            kit::guarded<guiClosed>};

// ---- clap.timer-support -----------------------------------------------------------
bool CLAP_ABI timerRegister(const clap_host* host, uint32_t periodMs, clap_id* id) {
    // A null id is refused before the timer is added, since the plug-in would not learn the id
    // that timerUnregister needs to stop it.
    return id && owner(host).timers().add(periodMs, id);
}
bool CLAP_ABI timerUnregister(const clap_host* host, clap_id id) {
    return owner(host).timers().remove(id);
}
const clap_host_timer_support kTimerSupport = {kit::guarded<timerRegister>,
                                               kit::guarded<timerUnregister>};

// ---- clap.latency -------------------------------------------------------------------
// CLAP allows a new latency only while activating: set_active reads it right
// after activate and tells the host when it changed.
void CLAP_ABI latencyChanged(const clap_host*) {}
const clap_host_latency kLatency = {kit::guarded<latencyChanged>};

// ---- clap.state ---------------------------------------------------------------------
void CLAP_ABI stateMarkDirty(const clap_host* host) {
    owner(host).markDirty();
}
const clap_host_state kState = {kit::guarded<stateMarkDirty>};

// ---- clap.context-menu/1: VST3 offers no menu of its own through travesty -----------
bool CLAP_ABI menuPopulate(const clap_host*, const kit_clap_context_menu_target*,
                           const kit_clap_context_menu_builder*) {
    return false;
}
bool CLAP_ABI menuPerform(const clap_host*, const kit_clap_context_menu_target*, clap_id) {
    return false;
}
bool CLAP_ABI menuCanPopup(const clap_host*) {
    return false;
}
bool CLAP_ABI menuPopup(const clap_host*, const kit_clap_context_menu_target*, int32_t, int32_t,
                        int32_t) {
    return false;
}
const kit_clap_host_context_menu kContextMenu = {
    kit::guarded<menuPopulate>, kit::guarded<menuPerform>, kit::guarded<menuCanPopup>,
    kit::guarded<menuPopup>};

// ---- the record -----------------------------------------------------------------------
const void* CLAP_ABI getExtension(const clap_host*, const char* id) {
    struct Offer {
        const char* id;
        const void* record;
    };
    // The tables are static and hold nothing of a particular host, so one set serves all
    // HostRecords and a pointer handed out does not depend on the record's lifetime.
    static const Offer kOffers[] = {
        {KIT_CLAP_EXT_LOG, &kLog},
        {CLAP_EXT_PARAMS, &kParams},
        {CLAP_EXT_GUI, &kGui},
        {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
        {CLAP_EXT_LATENCY, &kLatency},
        {CLAP_EXT_STATE, &kState},
        {KIT_CLAP_EXT_CONTEXT_MENU, &kContextMenu},
    };
    // strcmp must not be given a null pointer.
    if (!id) return nullptr;
    for (const Offer& offer : kOffers)
        if (std::strcmp(id, offer.id) == 0) return offer.record;
    return nullptr;
}

void CLAP_ABI requestRestart(const clap_host* host) {
    owner(host).requestRestart();
}
void CLAP_ABI requestProcess(const clap_host*) {}  // VST3 hosts process all the time
void CLAP_ABI requestCallback(const clap_host* host) {
    owner(host).requestCallback();
}

}  // namespace

// Only the address of owner is kept, so this can run while the Component is still being
// constructed. The Component must outlive the calls made through the record.
HostRecord::HostRecord(Component& owner, std::string hostName) : name_(std::move(hostName)) {
    host_.clap_version = clap_version KIT_CLAP_VERSION;
    host_.host_data = &owner;
    // Points into name_, so it holds only while this object stays in place and name_ is unchanged.
    // A copied record would still point at the first one's text, which the deleted copy operations
    // prevent.
    host_.name = name_.c_str();
    host_.vendor = "";
    host_.url = "";
    host_.version = "";
    host_.get_extension = kit::guarded<getExtension>;
    host_.request_restart = kit::guarded<requestRestart>;
    host_.request_process = kit::guarded<requestProcess>;
    host_.request_callback = kit::guarded<requestCallback>;
}

}  // namespace kit::vst3
