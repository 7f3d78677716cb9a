// The plug-in's "clap.params" table as VST3 sees it: ids pass through
// unchanged, and VST3's normalised 0..1 maps linearly onto each parameter's
// CLAP range (stepped parameters round to the nearest whole value).
#pragma once

#include <clap/ext/params.h>
#include <travesty/edit_controller.h>

#include <optional>
#include <vector>

namespace kit::vst3 {

class ParamMap {
  public:
    // Reads the table; empty without a params extension. Main thread.
    void read(const clap_plugin* plugin, const clap_plugin_params* params);

    size_t count() const { return infos_.size(); }
    const clap_param_info* at(size_t index) const;
    // Safe on the audio thread: the table only changes while the plug-in is
    // inactive.
    const clap_param_info* find(clap_id id) const;

    static double toNormalised(const clap_param_info& info, double plain);
    static double toPlain(const clap_param_info& info, double normalised);

    // What get_parameter_info answers for `info`.
    static void describe(const clap_param_info& info, v3_param_info* out);

  private:
    std::vector<clap_param_info> infos_;
};

}  // namespace kit::vst3
