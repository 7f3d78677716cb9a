// The clap_host the adapter hands to the plug-in, with the host extensions
// it offers: "clap.log", "clap.params", "clap.gui", "clap.timer-support",
// "clap.latency", "clap.state" and "clap.context-menu/1". Every request goes
// to the Component that owns the record.
#pragma once

#include "clap_host_record.h"

#include <string>

namespace kit::vst3 {

class Component;

class HostRecord final : public hosting::HostRecord {
  public:
    HostRecord(Component& owner, std::string hostName);

  private:
    bool offersExtension(const char* id) const override;
    void requestRestart() override;
    void requestCallback() override;
    void log(kit_clap_log_severity severity, const char* msg) override;
    void paramsRescan(clap_param_rescan_flags flags) override;
    void paramsRequestFlush() override;
    bool guiRequestResize(uint32_t width, uint32_t height) override;
    bool timerRegister(uint32_t periodMs, clap_id* id) override;
    bool timerUnregister(clap_id id) override;
    void stateMarkDirty() override;

    Component& owner_;
    std::string name_;
};

}  // namespace kit::vst3
