// The plug-in's "clap.timer-support" timers on the host's Linux run loop.
// Each CLAP timer is one VST3 timer handler registered with the run loop;
// a timer registered while no run loop is known waits for one.
#pragma once

#include "adapters/vst3/com.h"

#include <clap/id.h>
#include <travesty/view.h>

#include <cstdint>
#include <vector>

namespace kit::vst3 {

class Component;

class Timers {
  public:
    explicit Timers(Component& owner) : owner_(owner) {}
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    bool add(uint32_t periodMs, clap_id* id);
    bool remove(clap_id id);
    // Moves every timer onto `loop` (null: off every run loop).
    void setRunLoop(v3_run_loop** loop);
    void clear();

  private:
    struct Handler;
    void attach(Handler* handler);
    void detach(Handler* handler);

    Component& owner_;
    Ref<v3_run_loop> loop_;
    std::vector<Handler*> handlers_;
    clap_id nextId_ = 0;
};

}  // namespace kit::vst3
