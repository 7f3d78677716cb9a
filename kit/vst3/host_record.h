// The clap_host the adapter hands to the plug-in, with the host extensions
// it offers: "clap.log", "clap.params", "clap.gui", "clap.timer-support",
// "clap.latency", "clap.state" and "clap.context-menu/1". Every request goes
// to the Component that owns the record.
#pragma once

#include <clap/host.h>

#include <string>

namespace kit::vst3 {

class Component;

class HostRecord {
  public:
    HostRecord(Component& owner, std::string hostName);
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    const clap_host* clap() const { return &host_; }

  private:
    std::string name_;
    clap_host host_;
};

}  // namespace kit::vst3
