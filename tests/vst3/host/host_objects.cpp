/*
 * Host-side objects that a plug-in calls back into through C function tables. A call arrives with
 * a pointer to a Face, which pairs a table with its owning object; the static function named in
 * the table uses ownerOf to get that object back and then works on its members. The find overrides
 * decide which face answers an interface id, and null means the interface is not offered. What the
 * plug-in did stays in the object (timers, handler calls, stream bytes, resizes) for the test to
 * inspect afterwards. The context and the frame can share one RunLoop, and both hold a reference
 * to it while they live.
 */
#include "host/host_objects.h"

#include "adapters/vst3/utf16.h"

#include <algorithm>
#include <cstring>

namespace vst3host {

using kit::vst3::ownerOf;
using kit::vst3::sameId;

// ---- RunLoop -------------------------------------------------------------------

const v3_run_loop_cpp RunLoop::kTable = {
    VST3HOST_UNKNOWN, {registerEvent, unregisterEvent, registerTimer, unregisterTimer}};

RunLoop::RunLoop() : face_{&kTable, this} {}

void* RunLoop::find(const v3_tuid iid) {
    return sameId(iid, v3_funknown_iid) || sameId(iid, v3_run_loop_iid) ? &face_ : nullptr;
}

// Works on a copy because a callback may register or unregister timers, which would invalidate
// iterators into timers_. A timer added during the pass is first called by the next fire. The
// period is not consulted: one call to fire is one tick for the registered timers.
void RunLoop::fire() {
    const std::vector<Timer> now = timers_;
    for (const Timer& t : now) {
        // A callback may have removed a later timer.
        const bool still = std::any_of(timers_.begin(), timers_.end(),
                                       [&](const Timer& x) { return x.handler == t.handler; });
        // The copy holds no references of its own, so a handler is touched only while timers_
        // still lists it. With A and B registered, if A's callback unregisters B, B is skipped
        // here rather than called after its release.
        if (!still) continue;
        kit::vst3::tableOf<v3_timer_handler_cpp>(t.handler)->timer.on_timer(t.handler);
    }
}

v3_result V3_API RunLoop::registerEvent(void*, v3_event_handler**, int) {
    return V3_NOT_IMPLEMENTED;
}
v3_result V3_API RunLoop::unregisterEvent(void*, v3_event_handler**) {
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API RunLoop::registerTimer(void* s, v3_timer_handler** handler, uint64_t ms) {
    auto* loop = static_cast<RunLoop*>(ownerOf<HostObject>(s));
    if (!handler) return V3_INVALID_ARG;
    // The list owns one reference per entry, given back by unregisterTimer. Registering the same
    // handler twice makes two entries and takes two references.
    kit::vst3::retain(handler);
    loop->timers_.push_back({handler, ms});
    // Only ever counts up, so a test can tell that a timer was registered even after it has been
    // removed.
    ++loop->registrations_;
    return V3_OK;
}

v3_result V3_API RunLoop::unregisterTimer(void* s, v3_timer_handler** handler) {
    auto* loop = static_cast<RunLoop*>(ownerOf<HostObject>(s));
    auto it = std::find_if(loop->timers_.begin(), loop->timers_.end(),
                           [&](const Timer& t) { return t.handler == handler; });
    if (it == loop->timers_.end()) return V3_INVALID_ARG;
    // Removes the first matching entry only, which pairs one unregister with one register. The
    // entry goes before the release, since the release may destroy the handler and the list must
    // not still point at it.
    loop->timers_.erase(it);
    kit::vst3::release(handler);
    return V3_OK;
}

// ---- HostContext -----------------------------------------------------------------

const v3_host_application_cpp HostContext::kTable = {VST3HOST_UNKNOWN, {getName, createInstance}};

HostContext::HostContext(RunLoop* loop) : face_{&kTable, this}, loop_(loop) {
    if (loop_) loop_->ref();
}

HostContext::~HostContext() {
    if (loop_) loop_->unref();
}

void* HostContext::find(const v3_tuid iid) {
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_host_application_iid)) return &face_;
    // Hands out the loop's own face, so later calls run against the RunLoop and not this context.
    // Without a loop the id falls through to null, which lets a test play a host that has no run
    // loop here.
    if (loop_ && sameId(iid, v3_run_loop_iid)) return loop_->asInterface();
    return nullptr;
}

v3_result V3_API HostContext::getName(void*, v3_str_128 name) {
    // 128 is the capacity of v3_str_128 in UTF-16 units, not bytes.
    kit::vst3::toUtf16("kit test host", name, 128);
    return V3_OK;
}

v3_result V3_API HostContext::createInstance(void*, v3_tuid, v3_tuid, void** obj) {
    *obj = nullptr;
    return V3_NOT_IMPLEMENTED;
}

// ---- ComponentHandler ------------------------------------------------------------

const kit::vst3::ComponentHandlerTable ComponentHandler::kTable = {
    VST3HOST_UNKNOWN, {beginEdit, performEdit, endEdit, restartComponent}};
// The second handler interface has its own table and therefore its own face. Both faces name the
// same owner, so calls through either end up in the same calls_ list.
const kit::vst3::ComponentHandler2Table ComponentHandler::kTable2 = {
    VST3HOST_UNKNOWN, {setDirty, requestOpenEditor, startGroupEdit, finishGroupEdit}};

ComponentHandler::ComponentHandler() : face_{&kTable, this}, face2_{&kTable2, this} {}

void* ComponentHandler::find(const v3_tuid iid) {
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_component_handler_iid)) return &face_;
    // Must return face2_: a caller holding face_ would index the first interface's table with the
    // second one's layout.
    if (sameId(iid, v3_component_handler2_iid)) return &face2_;
    return nullptr;
}

// Returns a copy made under the lock, so the caller can walk it while the plug-in goes on
// recording from another thread.
std::vector<HandlerCall> ComponentHandler::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void ComponentHandler::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The callers leave the thread field empty; it is filled in here, on the thread the plug-in called
// from, so tests can check which thread an edit came from. The lock keeps calls from several
// threads from corrupting the list, whose order is the order in which they got the lock.
void ComponentHandler::record(HandlerCall call) {
    call.thread = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

namespace {
ComponentHandler* handlerOf(void* s) {
    return static_cast<ComponentHandler*>(ownerOf<HostObject>(s));
}
}  // namespace

v3_result V3_API ComponentHandler::beginEdit(void* s, v3_param_id id) {
    handlerOf(s)->record({HandlerCall::Begin, id, 0.0, 0, {}});
    return V3_OK;
}
v3_result V3_API ComponentHandler::performEdit(void* s, v3_param_id id, double value) {
    ComponentHandler* h = handlerOf(s);
    h->record({HandlerCall::Perform, id, value, 0, {}});
    // Runs after record has let go of the mutex, so the callback may itself use calls() or clear()
    // without deadlocking. The edit is already in the list by then.
    if (h->onPerform) h->onPerform(h->onPerformCtx, id, value);
    return V3_OK;
}
v3_result V3_API ComponentHandler::endEdit(void* s, v3_param_id id) {
    handlerOf(s)->record({HandlerCall::End, id, 0.0, 0, {}});
    return V3_OK;
}
v3_result V3_API ComponentHandler::restartComponent(void* s, int32_t flags) {
    handlerOf(s)->record({HandlerCall::Restart, 0, 0.0, flags, {}});
    return V3_OK;
}
v3_result V3_API ComponentHandler::setDirty(void* s, v3_bool state) {
    // The dirty state travels in the flags field, which a Restart call uses for its restart flags;
    // look at kind before reading it.
    handlerOf(s)->record({HandlerCall::Dirty, 0, 0.0, state, {}});
    return V3_OK;
}
v3_result V3_API ComponentHandler::requestOpenEditor(void*, const char*) {
    return V3_NOT_IMPLEMENTED;
}
v3_result V3_API ComponentHandler::startGroupEdit(void*) {
    return V3_NOT_IMPLEMENTED;
}
v3_result V3_API ComponentHandler::finishGroupEdit(void*) {
    return V3_NOT_IMPLEMENTED;
}

// ---- MemoryStream ----------------------------------------------------------------

const kit::vst3::BStreamTable MemoryStream::kTable = {VST3HOST_UNKNOWN, {read, write, seek, tell}};

MemoryStream::MemoryStream(std::vector<uint8_t> bytes, int32_t maxChunk)
    : face_{&kTable, this}, bytes_(std::move(bytes)), maxChunk_(maxChunk) {}

void* MemoryStream::find(const v3_tuid iid) {
    return sameId(iid, v3_funknown_iid) || sameId(iid, v3_bstream_iid) ? &face_ : nullptr;
}

namespace {
MemoryStream* streamOf(void* s) {
    return static_cast<MemoryStream*>(ownerOf<HostObject>(s));
}
}  // namespace

// Copies the smallest of the requested size, the chunk limit and what is left. With 10 bytes, a
// limit of 4 and requests for 8, successive reads give 4, 4, 2 and then 0. Short reads and the end
// of the stream still return V3_OK, so only the count in done tells the caller how far it got.
v3_result V3_API MemoryStream::read(void* s, void* buffer, int32_t size, int32_t* done) {
    MemoryStream* m = streamOf(s);
    if (size < 0 || !buffer) return V3_INVALID_ARG;
    // The subtraction is unsigned and relies on position_ never passing bytes_.size(); write and
    // seek keep that true by growing the vector.
    const size_t n =
        std::min({size_t(size), size_t(m->maxChunk_), m->bytes_.size() - m->position_});
    // An empty vector may have a null data pointer, so memcpy is skipped when there is nothing to
    // copy.
    if (n > 0) std::memcpy(buffer, m->bytes_.data() + m->position_, n);
    m->position_ += n;
    if (done) *done = int32_t(n);
    return V3_OK;
}

// Overwrites in place and grows the vector only for the part beyond its end: 4 bytes written at
// position 8 of 10 replace two and leave 12. At most maxChunk_ bytes are taken per call, so a
// plug-in has to loop on done to store more.
v3_result V3_API MemoryStream::write(void* s, void* buffer, int32_t size, int32_t* done) {
    MemoryStream* m = streamOf(s);
    if (size < 0 || !buffer) return V3_INVALID_ARG;
    const size_t n = std::min(size_t(size), size_t(m->maxChunk_));
    if (m->position_ + n > m->bytes_.size()) m->bytes_.resize(m->position_ + n);
    if (n > 0) std::memcpy(m->bytes_.data() + m->position_, buffer, n);
    m->position_ += n;
    if (done) *done = int32_t(n);
    return V3_OK;
}

v3_result V3_API MemoryStream::seek(void* s, int64_t pos, int32_t mode, int64_t* result) {
    MemoryStream* m = streamOf(s);
    // Any mode other than SET or CUR counts from the end. In a stream of 10 bytes, pos -3 from the
    // end gives target 7.
    const int64_t base = mode == V3_SEEK_SET   ? 0
                         : mode == V3_SEEK_CUR ? int64_t(m->position_)
                                               : int64_t(m->bytes_.size());
    const int64_t target = base + pos;
    // A refused seek leaves the position as it was.
    if (target < 0) return V3_INVALID_ARG;
    m->position_ = size_t(target);
    // Seeking past the end extends the stream with zero bytes at once, which keeps position_
    // within the vector for the next read.
    if (m->position_ > m->bytes_.size()) m->bytes_.resize(m->position_);
    if (result) *result = target;
    return V3_OK;
}

v3_result V3_API MemoryStream::tell(void* s, int64_t* pos) {
    if (!pos) return V3_INVALID_ARG;
    *pos = int64_t(streamOf(s)->position_);
    return V3_OK;
}

// ---- ParamChanges ----------------------------------------------------------------

const v3_param_changes_cpp ParamChanges::kTable = {VST3HOST_UNKNOWN, {count, data, addData}};

ParamChanges::ParamChanges() : face_{&kTable, this} {}

void* ParamChanges::find(const v3_tuid iid) {
    return sameId(iid, v3_funknown_iid) || sameId(iid, v3_param_changes_iid) ? &face_ : nullptr;
}

// Points for an id already present join its queue, so adding ids 5, 7, 5 gives two queues, the
// first with two points. Offsets are not sorted; the caller adds them in the order the plug-in
// should see.
void ParamChanges::add(uint32_t id, int32_t offset, double normalised) {
    static const v3_param_value_queue_cpp kQueueTable = {{queueQuery, queueRef, queueRef},
                                                         {queueId, pointCount, point, addPoint}};
    for (auto& q : queues_) {
        if (q->id != id) continue;
        q->points.emplace_back(offset, normalised);
        return;
    }
    // Queues live on the heap because the plug-in holds the address of their face, and the face
    // points back at its queue. Both must stay put when queues_ grows.
    auto q = std::make_unique<Queue>();
    q->face = {&kQueueTable, q.get()};
    q->id = id;
    q->points.emplace_back(offset, normalised);
    queues_.push_back(std::move(q));
}

namespace {
ParamChanges* changesOf(void* s) {
    return static_cast<ParamChanges*>(ownerOf<HostObject>(s));
}
}  // namespace

int32_t V3_API ParamChanges::count(void* s) {
    return int32_t(changesOf(s)->queues_.size());
}

// The pointer is borrowed: it stays valid until clear() or the end of this ParamChanges, whatever
// the plug-in does with its reference count, since queueRef counts nothing.
v3_param_value_queue** V3_API ParamChanges::data(void* s, int32_t index) {
    auto& queues = changesOf(s)->queues_;
    if (index < 0 || size_t(index) >= queues.size()) return nullptr;
    return reinterpret_cast<v3_param_value_queue**>(&queues[size_t(index)]->face);
}

v3_param_value_queue** V3_API ParamChanges::addData(void*, v3_param_id*, int32_t*) {
    return nullptr;  // the test host reads nothing back from the plug-in this way
}

v3_result V3_API ParamChanges::queueQuery(void* s, const v3_tuid iid, void** obj) {
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_param_value_queue_iid)) {
        *obj = s;
        return V3_OK;
    }
    *obj = nullptr;
    return V3_NO_INTERFACE;
}

v3_param_id V3_API ParamChanges::queueId(void* s) {
    return ownerOf<Queue>(s)->id;
}

int32_t V3_API ParamChanges::pointCount(void* s) {
    return int32_t(ownerOf<Queue>(s)->points.size());
}

v3_result V3_API ParamChanges::point(void* s, int32_t index, int32_t* offset, double* value) {
    const Queue* q = ownerOf<Queue>(s);
    // On a bad index the two outputs are left untouched.
    if (index < 0 || size_t(index) >= q->points.size()) return V3_INVALID_ARG;
    *offset = q->points[size_t(index)].first;
    *value = q->points[size_t(index)].second;
    return V3_OK;
}

v3_result V3_API ParamChanges::addPoint(void*, int32_t, double, int32_t*) {
    return V3_NOT_IMPLEMENTED;
}

// ---- PlugFrame -------------------------------------------------------------------

const v3_plugin_frame_cpp PlugFrame::kTable = {VST3HOST_UNKNOWN, {resizeView}};

PlugFrame::PlugFrame(RunLoop* loop) : face_{&kTable, this}, loop_(loop) {
    if (loop_) loop_->ref();
}

PlugFrame::~PlugFrame() {
    if (loop_) loop_->unref();
}

void* PlugFrame::find(const v3_tuid iid) {
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_frame_iid)) return &face_;
    if (loop_ && sameId(iid, v3_run_loop_iid)) return loop_->asInterface();
    return nullptr;
}

v3_result V3_API PlugFrame::resizeView(void* s, v3_plugin_view** view, v3_view_rect* rect) {
    auto* frame = static_cast<PlugFrame*>(ownerOf<HostObject>(s));
    if (!view || !rect) return V3_INVALID_ARG;
    // Recorded before the decision, so refused requests show up in resizes() too. Only the size is
    // kept: left 10 and right 410 give width 400.
    frame->resizes_.push_back({rect->right - rect->left, rect->bottom - rect->top});
    if (!frame->accept) return V3_FALSE;
    // on_size runs inside the plug-in's own resize request, before it returns, so the view is
    // re-entered here. Its result does not change the answer.
    if (frame->callOnSize) kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view.on_size(view, rect);
    return V3_OK;
}

}  // namespace vst3host
