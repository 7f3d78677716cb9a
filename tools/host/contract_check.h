// ContractCheck: what a strict host checks of a plug-in's params contract,
// as free-audio's clap-host does before it stops on a breach. It keeps the
// values the host has seen (at the start, from the plug-in's output events
// and from rescans with CLAP_PARAM_RESCAN_VALUES) and the gestures open per
// parameter, and names every breach:
//
// - a rescan without CLAP_PARAM_RESCAN_VALUES while a value differs from
//   the one the host has seen;
// - CLAP_PARAM_RESCAN_ALL while the plug-in is active;
// - a gesture begun twice, or ended without a beginning;
// - a host callback on the wrong thread (the Host's threadViolations).
//
// Create it on the main thread after init and destroy it before the
// instance. observe() may be called from the audio thread.
#pragma once

#include "host/event_list.h"
#include "host/instance.h"

#include <clap/id.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kithost {

class ContractCheck {
  public:
    explicit ContractCheck(Instance& instance);
    ~ContractCheck();
    ContractCheck(const ContractCheck&) = delete;
    ContractCheck& operator=(const ContractCheck&) = delete;

    // The events the host took from one process or flush call.
    void observe(const OutputEventList& events);
    // A value the host itself sent in (automation, a host control).
    void hostSet(clap_id id, double value);

    // Every breach so far, one line each, the Host's thread violations last.
    std::vector<std::string> breaches() const;
    // Gestures begun and not yet ended.
    std::vector<clap_id> openGestures() const;
    // The gestures on `id` begun and ended so far, in order, each as the
    // number of values it carried.
    std::vector<int> gestures(clap_id id) const;
    // The value the host last saw for `id` (NaN when it knows none).
    double seen(clap_id id) const;

  private:
    void onRescan(uint32_t flags);

    Instance& instance_;
    mutable std::mutex lock_;
    std::map<clap_id, double> seen_;
    std::set<clap_id> gestures_;
    std::map<clap_id, int> carried_;  // values in the open gesture
    std::map<clap_id, std::vector<int>> completed_;
    std::vector<std::string> breaches_;
};

}  // namespace kithost
