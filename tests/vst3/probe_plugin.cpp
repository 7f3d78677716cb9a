// The adapter probe: a small CLAP plug-in without kit, linked with the VST3
// adapter into a VST3 module of its own. It records what reaches it through
// the adapter (see probe_log.h) and multiplies its input by Gain.
#include "vst3/probe_log.h"

#include "clap_extras.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Answers a CLAP host from one process-wide log that tests read and change while the plug-in runs.
// Life cycle and gui calls add a line of text; process and flush store the events they receive and
// send the ones a test has queued; queries such as latency, tail, gui size and gain take their
// answers from the log. Instances share this object, so its values outlive each of them. Its mutex
// is not recursive: take() and send() expect the caller to hold it, while note() locks it itself.
vst3probe::Log theLog;

using vst3probe::kFine;
using vst3probe::kGain;
using vst3probe::kHidden;
using vst3probe::kMode;

// Must be called without the lock held, or the thread would block on itself. Callbacks that also
// need the log, such as guiCreate and guiSetSize, therefore call this first and lock afterwards.
void note(const std::string& call) {
    std::lock_guard lock(theLog.mutex);
    theLog.calls.push_back(call);
}

// ---- params -------------------------------------------------------------------
uint32_t CLAP_ABI paramCount(const clap_plugin*) {
    // Has to match the cases in paramInfo, which answers for indices 0 to 3.
    return 4;
}

// Index and id are different numbers: index 0 is id 3 and index 3 is id 9. A caller that mixes
// them up gets the wrong parameter or none.
bool CLAP_ABI paramInfo(const clap_plugin*, uint32_t index, clap_param_info* info) {
    std::memset(info, 0, sizeof *info);
    switch (index) {
        case 0:
            *info = {kGain, CLAP_PARAM_IS_AUTOMATABLE, nullptr, "Gain", "", 0.0, 2.0, 1.0};
            return true;
        case 1:
            *info = {
                kMode,   CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM,
                nullptr, "Mode",
                "",      0.0,
                3.0,     0.0};
            return true;
        case 2:
            *info = {kHidden, CLAP_PARAM_IS_HIDDEN, nullptr, "Hidden", "", 0.0, 1.0, 0.0};
            return true;
        // The name holds a two-byte UTF-8 character, so a conversion that treats names as ASCII
        // shows up. The range starts below zero, which puts the default of 0 at 0.5 once
        // normalised.
        case 3:
            *info = {kFine, 0, nullptr, "Fine \xC2\xB5", "", -1.0, 1.0, 0.0};
            return true;
        default:
            return false;
    }
}

// Hidden and Fine have no storage. They read 0 even after an event has set them, although the
// event itself is in the log. An unknown id returns false and leaves the output untouched.
bool CLAP_ABI paramValue(const clap_plugin*, clap_id id, double* value) {
    std::lock_guard lock(theLog.mutex);
    if (id == kGain)
        *value = theLog.gain;
    else if (id == kMode)
        *value = theLog.mode;
    else if (id == kHidden || id == kFine)
        *value = 0.0;
    else
        return false;
    return true;
}

bool CLAP_ABI valueToText(const clap_plugin*, clap_id id, double value, char* out, uint32_t size) {
    if (id == kGain) return std::snprintf(out, size, "%.2f x", value) > 0;
    // The cast drops the fraction, so 2.9 reads "Mode C"; the range 0 to 3 gives the letters A to
    // D.
    if (id == kMode) return std::snprintf(out, size, "Mode %c", 'A' + int(value)) > 0;
    return false;
}

bool CLAP_ABI textToValue(const clap_plugin*, clap_id id, const char* text, double* value) {
    if (id != kGain) return false;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // strtod stops at the first character it can't use, so the "1.50 x" written by valueToText
    // reads back as 1.5. An end that hasn't moved means there was no number. The result isn't
    // limited to Gain's range.
    return end != text;
}

// The caller holds the log's mutex. Values apply in list order, so the last one for a parameter
// stands. A null list counts as empty.
void take(const clap_input_events* in, bool inProcess) {
    const uint32_t n = in ? in->size(in) : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const clap_event_header* e = in->get(in, i);
        // For event types other than a parameter value, id and value stay at 0.
        vst3probe::Event event{inProcess, e->type, e->time};
        if (e->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
            event.id = v->param_id;
            event.value = v->value;
            if (v->param_id == kGain) theLog.gain = v->value;
            if (v->param_id == kMode) theLog.mode = v->value;
        }
        theLog.events.push_back(event);
    }
}

// The caller holds the log's mutex. Events go out in the order they were queued, all at time 0.
void send(const clap_output_events* out) {
    for (const vst3probe::Emit& emit : theLog.toEmit) {
        if (emit.kind == vst3probe::Emit::Value) {
            clap_event_param_value v{};
            v.header = {sizeof v, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            v.param_id = emit.id;
            // In CLAP -1 is the wildcard: the value is meant for the parameter as a whole, not for
            // one note, port, channel or key.
            v.note_id = v.port_index = v.channel = v.key = -1;
            v.value = emit.value;
            out->try_push(out, &v.header);
        } else {
            clap_event_param_gesture g{};
            g.header = {
                sizeof g, 0, CLAP_CORE_EVENT_SPACE_ID,
                uint16_t(emit.kind == vst3probe::Emit::Begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                             : CLAP_EVENT_PARAM_GESTURE_END),
                0};
            g.param_id = emit.id;
            out->try_push(out, &g.header);
        }
    }
    // Each queued event is offered once, whatever try_push answers; without this the next process
    // or flush would send it again.
    theLog.toEmit.clear();
}

void CLAP_ABI paramsFlush(const clap_plugin*, const clap_input_events* in,
                          const clap_output_events* out) {
    std::lock_guard lock(theLog.mutex);
    // Lets a test check which thread the adapter flushed on.
    theLog.flushThreads.push_back(std::this_thread::get_id());
    take(in, false);
    send(out);
}

const clap_plugin_params kParams = {paramCount,  paramInfo,   paramValue,
                                    valueToText, textToValue, paramsFlush};

// ---- ports, latency, tail, render, state -----------------------------------------
uint32_t CLAP_ABI portCount(const clap_plugin*, bool) {
    return 1;
}
bool CLAP_ABI portInfo(const clap_plugin*, uint32_t index, bool isInput,
                       clap_audio_port_info* info) {
    if (index != 0) return false;
    *info = {};
    info->id = 0;
    std::snprintf(info->name, sizeof info->name, "%s", isInput ? "Probe In" : "Probe Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Names the port with id 0 on the other side as the partner for in-place processing. The host
    // may then pass one buffer as input and output, which works because process() reads each
    // sample before writing the same position.
    info->in_place_pair = 0;
    return true;
}
const clap_plugin_audio_ports kPorts = {portCount, portInfo};

uint32_t CLAP_ABI latencyGet(const clap_plugin*) {
    std::lock_guard lock(theLog.mutex);
    return theLog.latency;
}
const clap_plugin_latency kLatency = {latencyGet};

uint32_t CLAP_ABI tailGet(const clap_plugin*) {
    std::lock_guard lock(theLog.mutex);
    return theLog.tail;
}
const kit_clap_plugin_tail kTail = {tailGet};

bool CLAP_ABI renderHard(const clap_plugin*) {
    return false;
}
bool CLAP_ABI renderSet(const clap_plugin*, kit_clap_plugin_render_mode mode) {
    note("render " + std::to_string(mode));
    return true;
}
const kit_clap_plugin_render kRender = {renderHard, renderSet};

bool CLAP_ABI stateSave(const clap_plugin*, const clap_ostream* stream) {
    std::string text;
    {
        // The lock covers only the building of the text and is gone before the stream calls out to
        // the host's side.
        std::lock_guard lock(theLog.mutex);
        text = "gain=" + std::to_string(theLog.gain) + " mode=" + std::to_string(theLog.mode);
    }
    // In two pieces, so the adapter's stream is used more than once.
    const size_t half = text.size() / 2;
    // A short write counts as failure, and the second piece isn't tried if the first fails. The
    // default values give "gain=1.000000 mode=0.000000", 27 characters, written as 13 and then 14.
    return stream->write(stream, text.data(), half) == int64_t(half) &&
           stream->write(stream, text.data() + half, text.size() - half) ==
               int64_t(text.size() - half);
}

bool CLAP_ABI stateLoad(const clap_plugin*, const clap_istream* stream) {
    std::string text;
    // A tiny buffer forces many reads: the 27 characters of a default state take nine full reads
    // and a tenth that returns 0 and ends the loop.
    char piece[3];
    for (int64_t n; (n = stream->read(stream, piece, sizeof piece)) > 0;) text.append(piece, n);
    double gain = 0, mode = 0;
    // Both numbers must parse before the log is touched, so a refused state leaves gain and mode
    // as they were.
    if (std::sscanf(text.c_str(), "gain=%lf mode=%lf", &gain, &mode) != 2) return false;
    std::lock_guard lock(theLog.mutex);
    theLog.gain = gain;
    theLog.mode = mode;
    return true;
}
const clap_plugin_state kState = {stateSave, stateLoad};

// ---- gui and timers ---------------------------------------------------------------
bool CLAP_ABI guiSupported(const clap_plugin*, const char* api, bool floating) {
    // Only an embedded X11 window is accepted; a floating one is refused.
    return std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !floating;
}
bool CLAP_ABI guiPreferred(const clap_plugin*, const char** api, bool* floating) {
    *api = CLAP_WINDOW_API_X11;
    *floating = false;
    return true;
}
bool CLAP_ABI guiCreate(const clap_plugin*, const char* api, bool) {
    // Noted before the answer is looked up, so a creation the test has told the gui to refuse
    // still appears in the calls.
    note(std::string("gui create ") + api);
    std::lock_guard lock(theLog.mutex);
    return theLog.guiCreates;
}
void CLAP_ABI guiDestroy(const clap_plugin*) {
    note("gui destroy");
}
bool CLAP_ABI guiSetScale(const clap_plugin*, double scale) {
    // std::to_string writes six decimals, so a scale of 1.5 is logged as "gui set_scale 1.500000".
    note("gui set_scale " + std::to_string(scale));
    std::lock_guard lock(theLog.mutex);
    return theLog.acceptsScale;
}
bool CLAP_ABI guiGetSize(const clap_plugin*, uint32_t* w, uint32_t* h) {
    std::lock_guard lock(theLog.mutex);
    *w = theLog.guiWidth;
    *h = theLog.guiHeight;
    return true;
}
bool CLAP_ABI guiCanResize(const clap_plugin*) {
    return true;
}
bool CLAP_ABI guiHints(const clap_plugin*, clap_gui_resize_hints*) {
    return false;
}
// Sizes snap to whole tens.
bool CLAP_ABI guiAdjust(const clap_plugin*, uint32_t* w, uint32_t* h) {
    *w -= *w % 10;
    *h -= *h % 10;
    return true;
}
// Stores the size as given, without snapping: 437 stays 437 here, while guiAdjust would have made
// it 430. The logged size thus shows whether the request was adjusted first. guiGetSize returns it
// from then on.
bool CLAP_ABI guiSetSize(const clap_plugin*, uint32_t w, uint32_t h) {
    note("gui set_size " + std::to_string(w) + "x" + std::to_string(h));
    std::lock_guard lock(theLog.mutex);
    theLog.guiWidth = w;
    theLog.guiHeight = h;
    return true;
}
bool CLAP_ABI guiSetParent(const clap_plugin*, const clap_window* window) {
    // The x11 member of the window union is valid only for the X11 api, the one guiSupported
    // admits.
    note(std::string("gui set_parent ") + window->api + " " + std::to_string(window->x11));
    return true;
}
bool CLAP_ABI guiSetTransient(const clap_plugin*, const clap_window*) {
    return false;
}
void CLAP_ABI guiSuggestTitle(const clap_plugin*, const char*) {}
bool CLAP_ABI guiShow(const clap_plugin*) {
    note("gui show");
    return true;
}
bool CLAP_ABI guiHide(const clap_plugin*) {
    note("gui hide");
    return true;
}
const clap_plugin_gui kGui = {guiSupported,    guiPreferred, guiCreate,    guiDestroy,
                              guiSetScale,     guiGetSize,   guiCanResize, guiHints,
                              guiAdjust,       guiSetSize,   guiSetParent, guiSetTransient,
                              guiSuggestTitle, guiShow,      guiHide};

void CLAP_ABI onTimer(const clap_plugin*, clap_id id) {
    std::lock_guard lock(theLog.mutex);
    theLog.timerTicks.push_back(id);
}
const clap_plugin_timer_support kTimers = {onTimer};

// ---- the plug-in ------------------------------------------------------------------
bool CLAP_ABI init(const clap_plugin* p) {
    // create() put the host record in plugin_data.
    const auto* host = static_cast<const clap_host*>(p->plugin_data);
    // Each id is asked for in this order, and those that get a non-null answer land in
    // hostExtensions, so a test can check both what the host offers and what it doesn't.
    static const char* kIds[] = {KIT_CLAP_EXT_LOG,
                                 CLAP_EXT_PARAMS,
                                 CLAP_EXT_GUI,
                                 CLAP_EXT_TIMER_SUPPORT,
                                 CLAP_EXT_LATENCY,
                                 CLAP_EXT_STATE,
                                 KIT_CLAP_EXT_CONTEXT_MENU,
                                 KIT_CLAP_EXT_CONTEXT_MENU_COMPAT,
                                 "clap.thread-check",
                                 "clap.note-ports",
                                 "clap.audio-ports"};
    std::lock_guard lock(theLog.mutex);
    theLog.host = host;
    // Pushed directly because note() would lock the mutex this function already holds.
    theLog.calls.push_back(std::string("init ") + host->name);
    for (const char* id : kIds)
        if (host->get_extension(host, id)) theLog.hostExtensions.push_back(id);
    return true;
}
void CLAP_ABI destroy(const clap_plugin* p) {
    note("destroy");
    // Matches the new in create(). The host record in plugin_data isn't the plug-in's to free.
    delete p;
}
bool CLAP_ABI activate(const clap_plugin*, double rate, uint32_t minFrames, uint32_t maxFrames) {
    // The rate is cut to a whole number: 44100.0 with blocks of 1 to 512 frames is logged as
    // "activate 44100 1 512".
    note("activate " + std::to_string(int(rate)) + " " + std::to_string(minFrames) + " " +
         std::to_string(maxFrames));
    // The mutex isn't held during changed(): a host that asks for the latency from inside that
    // call enters latencyGet, which locks it.
    const auto* host = theLog.host;
    if (auto* latency =
            static_cast<const clap_host_latency*>(host->get_extension(host, CLAP_EXT_LATENCY)))
        latency->changed(host);
    return true;
}
void CLAP_ABI deactivate(const clap_plugin*) {
    note("deactivate");
}
bool CLAP_ABI startProcessing(const clap_plugin*) {
    note("start");
    return true;
}
void CLAP_ABI stopProcessing(const clap_plugin*) {
    note("stop");
}
void CLAP_ABI reset(const clap_plugin*) {}

clap_process_status CLAP_ABI process(const clap_plugin*, const clap_process* p) {
    std::lock_guard lock(theLog.mutex);
    theLog.blocks.push_back(p->frames_count);
    // The transport is copied because the pointer is only good during this call. A host may pass
    // null, and then nothing is stored.
    if (p->transport) theLog.transports.push_back(*p->transport);
    // Events are taken before the audio is computed, and their times are only recorded. A Gain of
    // 0.5 at frame 32 of 64 therefore scales all 64 frames.
    take(p->in_events, true);
    send(p->out_events);
    // Without a port on both sides the loop is skipped and the outputs stay untouched. Two
    // channels are assumed, as portInfo promises.
    for (uint32_t c = 0; c < 2 && p->audio_outputs_count > 0 && p->audio_inputs_count > 0; ++c) {
        const float* in = p->audio_inputs[0].data32[c];
        float* out = p->audio_outputs[0].data32[c];
        for (uint32_t i = 0; i < p->frames_count; ++i) out[i] = float(in[i] * theLog.gain);
    }
    return CLAP_PROCESS_CONTINUE;
}

const void* CLAP_ABI extension(const clap_plugin*, const char* id) {
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &kParams;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &kPorts;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &kLatency;
    if (!std::strcmp(id, KIT_CLAP_EXT_TAIL)) return &kTail;
    if (!std::strcmp(id, KIT_CLAP_EXT_RENDER)) return &kRender;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &kState;
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)) return &kTimers;
    // Looked up at each query, so a test that changes offersGui needs a new instance if the host
    // side has already asked.
    if (!std::strcmp(id, CLAP_EXT_GUI)) {
        std::lock_guard lock(theLog.mutex);
        return theLog.offersGui ? &kGui : nullptr;
    }
    return nullptr;
}

void CLAP_ABI onMainThread(const clap_plugin*) {
    std::lock_guard lock(theLog.mutex);
    ++theLog.mainThreadCallbacks;
}

// CLAP reads this list up to the null pointer. Both descriptors share it.
const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_DELAY,
                           CLAP_PLUGIN_FEATURE_STEREO, nullptr};
// Two entries give the module two classes. The second name has a character of four UTF-8 bytes,
// which takes a surrogate pair in UTF-16.
const clap_plugin_descriptor kDescriptors[] = {
    {KIT_CLAP_VERSION, "kit.vst3.probe", "VST3 Probe", "Kit Tests", "https://example.org/probe", "",
     "", "0.1.2", "Adapter probe", kFeatures},
    {KIT_CLAP_VERSION, "kit.vst3.probe.two", "VST3 Probe Two \xE2\x80\x93 \xF0\x9F\x8E\xB5",
     "Kit Tests", "", "", "", "2.0", "Second class", kFeatures},
};

uint32_t CLAP_ABI count(const clap_plugin_factory*) {
    return 2;
}
const clap_plugin_descriptor* CLAP_ABI descriptor(const clap_plugin_factory*, uint32_t i) {
    return i < 2 ? &kDescriptors[i] : nullptr;
}
const clap_plugin* CLAP_ABI create(const clap_plugin_factory*, const clap_host* host,
                                   const char* id) {
    const clap_plugin_descriptor* d = nullptr;
    for (const auto& candidate : kDescriptors)
        if (!std::strcmp(id, candidate.id)) d = &candidate;
    if (!d) return nullptr;
    // Both ids get the same callbacks and differ only in the descriptor. The host travels in
    // plugin_data, which isn't const, hence the cast; init() turns it back into a const pointer.
    // Nothing is logged until the host calls init.
    auto* p = new clap_plugin{d,
                              const_cast<clap_host*>(host),
                              init,
                              destroy,
                              activate,
                              deactivate,
                              startProcessing,
                              stopProcessing,
                              reset,
                              process,
                              extension,
                              onMainThread};
    return p;
}
const clap_plugin_factory kFactory = {count, descriptor, create};

bool CLAP_ABI entryInit(const char* path) {
    // Logs only whether a path came, so the line reads the same wherever the module lies.
    note(std::string("entry init ") + (path && *path ? "path" : "none"));
    return true;
}
void CLAP_ABI entryDeinit() {
    note("entry deinit");
}
const void* CLAP_ABI entryFactory(const char* id) {
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" const clap_plugin_entry clap_entry = {KIT_CLAP_VERSION, entryInit, entryDeinit,
                                                 entryFactory};

// C linkage and default visibility keep the name findable with dlsym. The pointer is good only
// while the module stays loaded.
extern "C" __attribute__((visibility("default"))) vst3probe::Log* vst3probe_log() {
    return &theLog;
}
