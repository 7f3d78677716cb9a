// The clap_host the LV2 adapter hands to the plug-in, with the host
// extensions it offers: "clap.params", "clap.gui", "clap.timer-support",
// "clap.latency" and "clap.state". Every request goes to the Instance that
// owns the record.
#pragma once

#include <clap/host.h>

namespace kit::lv2 {

class Instance;

class HostRecord {
  public:
    explicit HostRecord(Instance& owner);
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    const clap_host* clap() const { return &host_; }

  private:
    clap_host host_;
};

}  // namespace kit::lv2
