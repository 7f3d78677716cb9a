#include "adapters/lv2/host_record.h"

#include "adapters/lv2/instance.h"

#include <cstring>

namespace kit::lv2 {

HostRecord::HostRecord(Instance& owner)
    : hosting::HostRecord({"LV2 host", "", "", "", CLAP_VERSION}), owner_(owner) {}

// An LV2 UI cannot show or hide itself; the latency port shows what activate
// read; LV2 hosts save when they save their project. LV2 has no restart, and
// hosts run the plug-in all the time.
bool HostRecord::offersExtension(const char* id) const {
    for (const char* offered :
         {CLAP_EXT_PARAMS, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_LATENCY, CLAP_EXT_STATE})
        if (std::strcmp(id, offered) == 0) return true;
    return false;
}

// The UI's idle calls answer a callback request.
void HostRecord::requestCallback() {
    owner_.requestCallback();
}

// New values go to the host's controls through the UI.
void HostRecord::paramsRescan(clap_param_rescan_flags flags) {
    if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL)) owner_.requestValueRescan();
}
void HostRecord::paramsRequestFlush() {
    owner_.requestFlush();
}
bool HostRecord::guiRequestResize(uint32_t width, uint32_t height) {
    return owner_.requestResize(width, height);
}

// Every timer ticks on the UI's idle calls.
bool HostRecord::timerRegister(uint32_t, clap_id* id) {
    return id && owner_.addTimer(id);
}
bool HostRecord::timerUnregister(clap_id id) {
    return owner_.removeTimer(id);
}

}  // namespace kit::lv2
