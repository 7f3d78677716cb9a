/*
 * Gives the plug-in a clap_host whose callbacks forward to the Instance stored in host_data.
 * Requests that LV2 can serve, such as flushes, value rescans, resizes, timers and callbacks, go
 * to that Instance; the rest do nothing or answer false. getExtension hands out five constant
 * tables shared by all instances, so the host pointer in each call is what selects the Instance.
 */
#include "kit/lv2/host_record.h"

#include "guarded.h"
#include "kit/lv2/instance.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>

#include <cstring>

namespace kit::lv2 {
namespace {

// Expects a non-null host filled by the constructor below: host_data is cast straight to Instance,
// not to the HostRecord that holds it.
Instance& owner(const clap_host* host) {
    return *static_cast<Instance*>(host->host_data);
}

// ---- clap.params: new values go to the host's controls through the UI ---------
void CLAP_ABI paramsRescan(const clap_host* host, clap_param_rescan_flags flags) {
    // The flags are a bit mask, and one of the two bits is enough. VALUES together with TEXT
    // requests a rescan, while TEXT alone is ignored.
    if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL))
        owner(host).requestValueRescan();
}
// Empty but still present in the table, because a plug-in that has the table may call any of its
// entries.
void CLAP_ABI paramsClear(const clap_host*, clap_id, clap_param_clear_flags) {}
void CLAP_ABI paramsRequestFlush(const clap_host* host) {
    owner(host).requestFlush();
}
// Filled by position, so the order has to match the fields of clap_host_params; the same goes for
// the tables below.
const clap_host_params kParams = {kit::guarded<paramsRescan>, kit::guarded<paramsClear>,
                                  kit::guarded<paramsRequestFlush>};

// ---- clap.gui -----------------------------------------------------------------
void CLAP_ABI guiResizeHintsChanged(const clap_host*) {}
bool CLAP_ABI guiRequestResize(const clap_host* host, uint32_t width, uint32_t height) {
    return owner(host).requestResize(width, height);
}
// An LV2 UI cannot show or hide itself.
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

// ---- clap.timer-support: every timer ticks on the UI's idle calls -------------
bool CLAP_ABI timerRegister(const clap_host* host, uint32_t, clap_id* id) {
    // The period is ignored. A null id is refused before addTimer() runs, so no timer is added
    // whose id the plug-in could not learn.
    return id && owner(host).addTimer(id);
}
bool CLAP_ABI timerUnregister(const clap_host* host, clap_id id) {
    return owner(host).removeTimer(id);
}
const clap_host_timer_support kTimerSupport = {kit::guarded<timerRegister>,
                                               kit::guarded<timerUnregister>};

// ---- clap.latency: the latency port shows what activate read -----------------
void CLAP_ABI latencyChanged(const clap_host*) {}
const clap_host_latency kLatency = {kit::guarded<latencyChanged>};

// ---- clap.state: LV2 hosts save when they save their project -----------------
void CLAP_ABI stateMarkDirty(const clap_host*) {}
const clap_host_state kState = {kit::guarded<stateMarkDirty>};

const void* CLAP_ABI getExtension(const clap_host*, const char* id) {
    struct Offer {
        const char* id;
        const void* record;
    };
    // Ids are matched exactly, and whatever is not listed, clap.thread-check for example, gives
    // null.
    static const Offer kOffers[] = {
        {CLAP_EXT_PARAMS, &kParams},
        {CLAP_EXT_GUI, &kGui},
        {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
        {CLAP_EXT_LATENCY, &kLatency},
        {CLAP_EXT_STATE, &kState},
    };
    if (!id) return nullptr;
    for (const Offer& offer : kOffers)
        if (std::strcmp(id, offer.id) == 0) return offer.record;
    return nullptr;
}

// LV2 has no restart, and hosts run the plug-in all the time; the UI's idle
// calls answer a callback request.
void CLAP_ABI requestRestart(const clap_host*) {}
void CLAP_ABI requestProcess(const clap_host*) {}
void CLAP_ABI requestCallback(const clap_host* host) {
    owner(host).requestCallback();
}

}  // namespace

// Stores the address of owner without owning it or calling it, so the Instance has to outlive
// every call the plug-in makes through this record.
HostRecord::HostRecord(Instance& owner) {
    host_.clap_version = CLAP_VERSION;
    // Has to be an Instance pointer, the type that owner() casts back to.
    host_.host_data = &owner;
    host_.name = "LV2 host";
    host_.vendor = "";
    host_.url = "";
    host_.version = "";
    host_.get_extension = kit::guarded<getExtension>;
    host_.request_restart = kit::guarded<requestRestart>;
    host_.request_process = kit::guarded<requestProcess>;
    host_.request_callback = kit::guarded<requestCallback>;
}

}  // namespace kit::lv2
