// "clap.tail": the ring-out the product last reported.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

namespace kit {
namespace {

uint32_t CLAP_ABI tailGet(const clap_plugin* p) {
    return Plugin::from(p)->tail();
}

}  // namespace

const kit_clap_plugin_tail clapTail = {guarded<tailGet>};

}  // namespace kit
