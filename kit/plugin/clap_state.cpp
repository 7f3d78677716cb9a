// "clap.state": the whole state text, written and read over the host's streams.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"
#include "kit/state/text_limits.h"

#include <algorithm>
#include <string>

namespace kit {
namespace {

bool CLAP_ABI stateSave(const clap_plugin* p, const clap_ostream* stream) {
    std::string text;
    try {
        text = Plugin::from(p)->stateText();
    } catch (...) {
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        int64_t n = stream->write(stream, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool CLAP_ABI stateLoad(const clap_plugin* p, const clap_istream* stream) {
    try {
        // Read to the end, or to one byte past the longest state, which
        // loadState then refuses: a stream that never ends is no state.
        std::string text;
        char piece[4096];
        while (text.size() <= kMaxStateTextBytes) {
            const uint64_t wanted =
                std::min<uint64_t>(sizeof piece, kMaxStateTextBytes + 1 - text.size());
            int64_t n = stream->read(stream, piece, wanted);
            if (n < 0) return false;
            if (n == 0) break;
            text.append(piece, size_t(std::min<int64_t>(n, int64_t(wanted))));
        }
        return Plugin::from(p)->loadState(text);
    } catch (...) {  // out of memory: nothing loaded
        return false;
    }
}

}  // namespace

const clap_plugin_state clapState = {guarded<stateSave>, guarded<stateLoad>};

}  // namespace kit
