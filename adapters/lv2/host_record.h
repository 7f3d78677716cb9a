// The clap_host the LV2 adapter hands to the plug-in, with the host
// extensions it offers: "clap.params", "clap.gui", "clap.timer-support",
// "clap.latency" and "clap.state". Every request goes to the Instance that
// owns the record.
#pragma once

#include "clap_host_record.h"

namespace kit::lv2 {

class Instance;

class HostRecord final : public hosting::HostRecord {
  public:
    explicit HostRecord(Instance& owner);

  private:
    bool offersExtension(const char* id) const override;
    void requestCallback() override;
    void paramsRescan(clap_param_rescan_flags flags) override;
    void paramsRequestFlush() override;
    bool guiRequestResize(uint32_t width, uint32_t height) override;
    bool timerRegister(uint32_t periodMs, clap_id* id) override;
    bool timerUnregister(clap_id id) override;

    Instance& owner_;
};

}  // namespace kit::lv2
