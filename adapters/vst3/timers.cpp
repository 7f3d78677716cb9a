/*
 * Keeps a list of reference-counted timer handlers and registers each with the current run loop. A
 * tick enters through the handler's function table and goes on to the component with the timer's
 * id. Each handler's attached flag records whether the current loop has accepted it, which lets
 * timers exist without a loop and move between loops.
 */
#include "adapters/vst3/timers.h"

#include "guarded.h"
#include "adapters/vst3/component.h"

#include <algorithm>

namespace kit::vst3 {

// One timer as the run loop sees it. It deletes itself when its last reference is dropped, so a
// loop that still holds one keeps it alive after remove().
struct Timers::Handler {
    Face<v3_timer_handler_cpp> face;
    RefCount refs;
    Component* component;
    clap_id id;
    uint32_t periodMs;
    bool attached = false;

    v3_timer_handler** asInterface() { return reinterpret_cast<v3_timer_handler**>(&face); }

    static v3_result V3_API queryInterface(void* self, const v3_tuid iid, void** obj) {
        if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_timer_handler_iid)) {
            ownerOf<Handler>(self)->refs.add();
            *obj = self;
            return V3_OK;
        }
        *obj = nullptr;
        return V3_NO_INTERFACE;
    }
    static uint32_t V3_API ref(void* self) { return ownerOf<Handler>(self)->refs.add(); }
    static uint32_t V3_API unref(void* self) {
        Handler* h = ownerOf<Handler>(self);
        const uint32_t left = h->refs.drop();
        if (left == 0) delete h;
        return left;
    }
    // The plug-in may remove this very timer from its callback: nothing of
    // the handler is touched after the call.
    static void V3_API onTimer(void* self) {
        Handler* h = ownerOf<Handler>(self);
        h->component->onTimer(h->id);
    }
};

Timers::~Timers() {
    clear();
}

bool Timers::add(uint32_t periodMs, clap_id* id) {
    static const v3_timer_handler_cpp table = {
        {kit::guarded<Handler::queryInterface, V3_INTERNAL_ERR>, kit::guarded<Handler::ref>,
         kit::guarded<Handler::unref>},
        {kit::guarded<Handler::onTimer>},
    };
    // A period of 0 is raised to 1 ms. Ids count up and are not handed out again after a removal.
    auto* h = new Handler{{&table, nullptr}, {}, &owner_, nextId_++, std::max(periodMs, 1u)};
    // Set before attach(), because the static callbacks find their Handler through this pointer.
    h->face.owner = h;
    handlers_.push_back(h);
    attach(h);
    *id = h->id;
    return true;
}

bool Timers::remove(clap_id id) {
    auto it = std::find_if(handlers_.begin(), handlers_.end(),
                           [id](const Handler* h) { return h->id == id; });
    if (it == handlers_.end()) return false;
    Handler* h = *it;
    // Off the list first, then off the loop; the list's reference goes last because detach() still
    // uses the handler.
    handlers_.erase(it);
    detach(h);
    release(h->asInterface());
    return true;
}

void Timers::setRunLoop(v3_run_loop** loop) {
    if (loop == loop_.get()) return;
    // Detaching has to come before loop_ changes, since detach() unregisters from whatever loop_
    // holds.
    for (Handler* h : handlers_) detach(h);
    loop_ = Ref<v3_run_loop>::share(loop);
    for (Handler* h : handlers_) attach(h);
}

// The loop is let go only after the removals, which need it to unregister.
void Timers::clear() {
    while (!handlers_.empty()) remove(handlers_.back()->id);
    loop_.reset();
}

void Timers::attach(Handler* h) {
    if (!loop_ || h->attached) return;
    const auto* table = tableOf<v3_run_loop_cpp>(loop_.get());
    // If the loop refuses, attached stays false and the next change of loop tries again.
    h->attached = table->loop.register_timer(loop_.get(), h->asInterface(), h->periodMs) == V3_OK;
}

void Timers::detach(Handler* h) {
    // Only a registration that succeeded is undone, and only once.
    if (!loop_ || !h->attached) return;
    tableOf<v3_run_loop_cpp>(loop_.get())->loop.unregister_timer(loop_.get(), h->asInterface());
    h->attached = false;
}

}  // namespace kit::vst3
