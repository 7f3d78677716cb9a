// The plug-in's "clap.params" table as VST3 sees it: ids pass through
// unchanged, and VST3's normalised 0..1 is the position on the plug-in's own
// control when it offers "kit.param-position/1"; without it, 0..1 maps
// linearly onto each parameter's CLAP range (stepped parameters round to the
// nearest whole value). A parameter's unit is the one its value text shows
// after the number at the range's start ("20 Hz": "Hz"; "Off": none).
#pragma once

#include "clap_extras.h"

#include <clap/ext/params.h>
#include <travesty/edit_controller.h>

#include <optional>
#include <string>
#include <vector>

namespace kit::vst3 {

class ParamMap {
  public:
    // Reads the table; empty without a params extension. Main thread.
    void read(const clap_plugin* plugin, const clap_plugin_params* params,
              const kit_clap_plugin_param_position* position);

    size_t count() const { return infos_.size(); }
    const clap_param_info* at(size_t index) const;
    // Safe on the audio thread: the table only changes while the plug-in is
    // inactive.
    const clap_param_info* find(clap_id id) const;
    // The position of `info` in the table (it must be one of its records).
    size_t indexOf(const clap_param_info& info) const { return size_t(&info - infos_.data()); }

    // Both safe on any thread; a value that is not a number counts as the
    // range's start.
    double toNormalised(const clap_param_info& info, double plain) const;
    double toPlain(const clap_param_info& info, double normalised) const;

    // What get_parameter_info answers for `info`.
    void describe(const clap_param_info& info, v3_param_info* out) const;

  private:
    const clap_plugin* plugin_ = nullptr;
    const kit_clap_plugin_param_position* position_ = nullptr;
    std::vector<clap_param_info> infos_;
    std::vector<std::string> units_;  // one per record
};

}  // namespace kit::vst3
