// A module's own clap_entry as the faces that wrap it use it: initialised
// once, on the first use, and deinitialised when the last user leaves. Calls
// come from the host's main thread.
#pragma once

#include <clap/entry.h>

namespace kit::hosting {

class EntryUse {
  public:
    explicit EntryUse(const clap_plugin_entry& entry) : entry_(entry) {}
    EntryUse(const EntryUse&) = delete;
    EntryUse& operator=(const EntryUse&) = delete;

    // Initialises the entry unless it is; whether it is now.
    bool init(const char* path) {
        if (!ready_) ready_ = entry_.init(path);
        return ready_;
    }
    // One more user; false when the entry refuses to initialise.
    bool enter(const char* path) {
        if (!init(path)) return false;
        ++users_;
        return true;
    }
    // One user fewer; the last one deinitialises the entry.
    void leave() {
        if (users_ > 0 && --users_ == 0) deinit();
    }
    void deinit() {
        if (ready_) entry_.deinit();
        ready_ = false;
    }
    bool ready() const { return ready_; }
    const clap_plugin_entry& entry() const { return entry_; }

  private:
    const clap_plugin_entry& entry_;
    bool ready_ = false;
    int users_ = 0;
};

}  // namespace kit::hosting
