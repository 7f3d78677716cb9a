#include "adapters/vst3/host_record.h"

#include "adapters/vst3/component.h"

#include <cstdio>
#include <cstring>

namespace kit::vst3 {

HostRecord::HostRecord(Component& owner, std::string hostName)
    : hosting::HostRecord({}), owner_(owner), name_(std::move(hostName)) {
    setName(name_.c_str());
}

// VST3 has no way for a plug-in to show or hide its own view, and travesty
// offers no menu of its own: those extensions answer false. CLAP allows a new
// latency only while activating: set_active reads it right after activate and
// tells the host when it changed. VST3 hosts process all the time.
bool HostRecord::offersExtension(const char* id) const {
    for (const char* offered :
         {KIT_CLAP_EXT_LOG, CLAP_EXT_PARAMS, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_LATENCY,
          CLAP_EXT_STATE, KIT_CLAP_EXT_CONTEXT_MENU})
        if (std::strcmp(id, offered) == 0) return true;
    return false;
}

void HostRecord::requestRestart() {
    owner_.requestRestart();
}
void HostRecord::requestCallback() {
    owner_.requestCallback();
}

// Warnings and worse go to the standard error stream.
void HostRecord::log(kit_clap_log_severity severity, const char* msg) {
    if (severity >= KIT_CLAP_LOG_WARNING && msg) std::fprintf(stderr, "%s\n", msg);
}

void HostRecord::paramsRescan(clap_param_rescan_flags flags) {
    owner_.rescan(flags);
}
void HostRecord::paramsRequestFlush() {
    owner_.requestFlush();
}
bool HostRecord::guiRequestResize(uint32_t width, uint32_t height) {
    return owner_.requestResize(width, height);
}
bool HostRecord::timerRegister(uint32_t periodMs, clap_id* id) {
    return id && owner_.timers().add(periodMs, id);
}
bool HostRecord::timerUnregister(clap_id id) {
    return owner_.timers().remove(id);
}
void HostRecord::stateMarkDirty() {
    owner_.markDirty();
}

}  // namespace kit::vst3
