// A small stereo CLAP plug-in for testing the host library through the real
// ABI. It multiplies its input by a gain parameter and reports what it sees
// (life-cycle calls, buffers, threads, events) as clap.log messages, so a test
// can read its view from Host::calls().logs.
//
// Parameters: 7 "Gain" [0, 2], 9 "Mode" stepped [0, 3], and 100 "Command"
// (hidden): a value event for it makes process() call the host back:
// 1 request_restart, 2 request_callback, 3 request_flush.
//
// Its preset discovery factory has one provider, "kit.test.probe.presets",
// that breaks the interface's rules on purpose, so that a test sees the host
// library's indexer notice each: a plug-in location with a path, a preset of
// the plug-in without load key, metadata before its preset begins, and a
// declaration outside init.
//
// Built several times; these defines make a broken file for the loader tests:
// PROBE_OLD_VERSION (entry speaks CLAP 0.9), PROBE_INIT_FAILS (entry init
// refuses), PROBE_NO_FACTORY (no plug-in factory).
#include "clap_extras.h"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// These are ids, not indices: paramInfo() is asked by index 0 to 2, while values, texts and events
// name a parameter by id.
constexpr clap_id kGain = 7;
constexpr clap_id kMode = 9;
constexpr clap_id kCommand = 100;
// Only reported to the host; process() computes each output sample from the input sample at the
// same index, without delay.
constexpr uint32_t kLatency = 64;

// Counts calls of the entry functions, not of plug-in instances. The numbers last as long as the
// file stays loaded, so a reader has to keep it loaded and compare before with after.
struct EntryCounts {
    int init = 0;
    int deinit = 0;
};
EntryCounts entryCounts;

// One plug-in instance. createPlugin() allocates it and points plugin.plugin_data back at it, and
// destroy() deletes it. The extension pointers stay null until init() asks the host, and each may
// remain null afterwards, so they are checked before use.
struct Probe {
    clap_plugin plugin;
    const clap_host* host;
    const kit_clap_host_log* log = nullptr;
    const clap_host_thread_check* threads = nullptr;
    const clap_host_params* hostParams = nullptr;
    const clap_host_timer_support* timers = nullptr;
    // Stays invalid while no timer is registered; destroy() uses this to decide whether there is
    // one to give back.
    clap_id timer = CLAP_INVALID_ID;
    double gain = 1.0;
    double mode = 0.0;
};

// Valid only for a clap_plugin made by createPlugin(), which stores the Probe in plugin_data.
Probe* self(const clap_plugin* p) {
    return static_cast<Probe*>(p->plugin_data);
}

// Formats one message and passes it to the host's log on the calling thread. Without a log
// extension it does nothing, and text beyond 255 characters is cut off.
template <class... Args>
void say(const Probe* probe, const char* format, Args... args) {
    if (!probe->log) return;
    char line[256];
    // A message without arguments goes through "%s", so a percent sign in it would be printed as
    // it is.
    if constexpr (sizeof...(args) == 0)
        std::snprintf(line, sizeof(line), "%s", format);
    else
        std::snprintf(line, sizeof(line), format, args...);
    probe->log->log(probe->host, KIT_CLAP_LOG_INFO, line);
}

// Gives 1 or 0 as the host answers, and -1 when the host has no thread-check extension, so a log
// line tells "no" from "unknown".
int onMain(const Probe* p) {
    return p->threads ? p->threads->is_main_thread(p->host) : -1;
}
int onAudio(const Probe* p) {
    return p->threads ? p->threads->is_audio_thread(p->host) : -1;
}

// ---- params -----------------------------------------------------------------

uint32_t paramCount(const clap_plugin*) {
    // Must equal the number of indices paramInfo() answers.
    return 3;
}

bool paramInfo(const clap_plugin*, uint32_t index, clap_param_info* info) {
    std::memset(info, 0, sizeof(*info));
    // The null in each record is the cookie, so events have to be matched by id. An index past the
    // last leaves a zeroed record and returns false.
    switch (index) {
        case 0:
            *info = {kGain, CLAP_PARAM_IS_AUTOMATABLE, nullptr, "Gain", "Main", 0.0, 2.0, 1.0};
            return true;
        case 1:
            *info = {
                kMode, CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM, nullptr, "Mode", "", 0.0, 3.0,
                0.0};
            return true;
        case 2:
            *info = {kCommand, CLAP_PARAM_IS_HIDDEN, nullptr, "Command", "", 0.0, 3.0, 0.0};
            return true;
        default:
            return false;
    }
}

// An unknown id returns false and leaves the value untouched. The command reads as 0 at any time,
// since it triggers an action and is not stored.
bool paramValue(const clap_plugin* p, clap_id id, double* value) {
    if (id == kGain) *value = self(p)->gain;
    if (id == kMode) *value = self(p)->mode;
    if (id == kCommand) *value = 0.0;
    return id == kGain || id == kMode || id == kCommand;
}

bool valueToText(const clap_plugin*, clap_id id, double value, char* display, uint32_t size) {
    // snprintf returns the full length even when the text is cut to fit, so only a formatting
    // error gives false here.
    if (id == kGain) return std::snprintf(display, size, "%.2f x", value) >= 0;
    // Drops the fraction and counts up from 'A': 0 shows as A, 2.7 as C, 3 as D.
    if (id == kMode) return std::snprintf(display, size, "%c", 'A' + int(value)) >= 0;
    return false;
}

bool textToValue(const clap_plugin*, clap_id id, const char* display, double* value) {
    if (id == kGain) {
        // strtod stops at the first character it cannot use, so "1.50 x" from valueToText() reads
        // back as 1.5. If nothing was converted, end still equals display and the text is refused.
        char* end = nullptr;
        *value = std::strtod(display, &end);
        return end != display;
    }
    // Takes exactly one capital letter from A to D, the reverse of valueToText(): C gives 2. The
    // check of the second character also refuses "AB".
    if (id == kMode && display[0] >= 'A' && display[0] <= 'D' && !display[1]) {
        *value = display[0] - 'A';
        return true;
    }
    return false;
}

// Applies the events, echoes each param value, and returns the refusals.
uint32_t handleEvents(Probe* probe, const clap_input_events* in, const clap_output_events* out) {
    uint32_t refused = 0;
    const uint32_t n = in->size(in);
    for (uint32_t i = 0; i < n; ++i) {
        const clap_event_header* e = in->get(in, i);
        // Other events are passed over: they are neither echoed nor counted as refused.
        if (e->space_id != CLAP_CORE_EVENT_SPACE_ID || e->type != CLAP_EVENT_PARAM_VALUE) continue;
        const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
        // Events apply in list order, so the last value for a parameter wins.
        if (v->param_id == kGain) probe->gain = v->value;
        if (v->param_id == kMode) probe->mode = v->value;
        if (v->param_id == kCommand) {
            // The host is called back from inside the event loop, on the thread that runs
            // process() or flush(). Values are compared exactly, so 1.5 triggers nothing.
            if (v->value == 1.0) probe->host->request_restart(probe->host);
            if (v->value == 2.0) probe->host->request_callback(probe->host);
            if (v->value == 3.0 && probe->hostParams) {
                probe->hostParams->request_flush(probe->host);
            }
        }
        // Commands are echoed as well. The event was applied before this push, so a full output
        // list affects the count but not the new value.
        if (!out->try_push(out, e)) ++refused;
    }
    return refused;
}

// The same event handling as in process(), without audio. The log line shows which thread the host
// chose for it.
void flush(const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) {
    Probe* probe = self(p);
    const uint32_t refused = handleEvents(probe, in, out);
    say(probe, "flush main=%d audio=%d refused=%u", onMain(probe), onAudio(probe), refused);
}

// The tables of this kind are filled by position, so the order must follow the fields of the CLAP
// struct. They are static because getExtension() hands out their addresses.
const clap_plugin_params params{&paramCount,  &paramInfo,   &paramValue,
                                &valueToText, &textToValue, &flush};

// ---- state: "gain mode", written three bytes at a time, read one at a time --

bool save(const clap_plugin* p, const clap_ostream* stream) {
    char text[64];
    // 17 significant digits bring a double back exactly when load() parses it; the default state
    // is written as "1 0".
    const int size = std::snprintf(text, sizeof(text), "%.17g %g", self(p)->gain, self(p)->mode);
    for (int done = 0; done < size;) {
        // The stream may take fewer bytes than offered, so the loop moves on by what was taken.
        // "0.5 2" goes out as 3 and then 2 bytes if the stream accepts each piece whole.
        const int64_t n = stream->write(stream, text + done, std::min(3, size - done));
        // Zero counts as failure too; without that, a stream that accepts nothing would keep the
        // loop running forever.
        if (n <= 0) return false;
        done += static_cast<int>(n);
    }
    return true;
}

bool load(const clap_plugin* p, const clap_istream* stream) {
    std::string text;
    for (char c;;) {
        // Negative means an error and 0 means the end of the data, so only the latter leads on to
        // parsing.
        const int64_t n = stream->read(stream, &c, 1);
        if (n < 0) return false;
        if (n == 0) break;
        text += c;
    }
    // Parsing goes into locals first: if either number is missing, load() fails and the probe
    // keeps its gain and mode.
    double gain = 0.0;
    double mode = 0.0;
    if (std::sscanf(text.c_str(), "%lf %lf", &gain, &mode) != 2) return false;
    self(p)->gain = gain;
    self(p)->mode = mode;
    return true;
}

const clap_plugin_state state{&save, &load};

// ---- ports, latency, timer, context menu ------------------------------------

uint32_t portCount(const clap_plugin*, bool) {
    return 1;
}

// The input port has id 0 and the output id 1, and each names the other as its in-place pair. That
// permits the host to pass one buffer for both, which process() reports.
bool portInfo(const clap_plugin*, uint32_t index, bool isInput, clap_audio_port_info* info) {
    if (index != 0) return false;
    *info = {isInput ? 0u : 1u, "", CLAP_AUDIO_PORT_IS_MAIN, 2, CLAP_PORT_STEREO,
             isInput ? 1u : 0u};
    // The name is a char array, which cannot be initialised from a conditional expression, so it
    // is filled in afterwards.
    std::snprintf(info->name, sizeof(info->name), "%s", isInput ? "In" : "Out");
    return true;
}

const clap_plugin_audio_ports audioPorts{&portCount, &portInfo};

uint32_t latency(const clap_plugin*) {
    return kLatency;
}
const clap_plugin_latency latencyExt{&latency};

void onTimer(const clap_plugin* p, clap_id id) {
    say(self(p), "timer %u", id);
}
const clap_plugin_timer_support timerExt{&onTimer};

// Offers the menu for a null target, for a target that is not a parameter, and for the gain;
// another parameter gets false and no items.
bool menuPopulate(const clap_plugin* p, const kit_clap_context_menu_target* target,
                  const kit_clap_context_menu_builder* builder) {
    if (target && target->kind == KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM && target->id != kGain) {
        return false;
    }
    const kit_clap_context_menu_item_title title{"Probe", true};
    const kit_clap_context_menu_entry reset{"Reset gain", true, 1};
    // The comparison is made on each call, so the item reflects the mode at the moment the menu is
    // built.
    const kit_clap_context_menu_check_entry soft{"Soft", false, self(p)->mode == 1.0, 2};
    // The chain stops at the first refused item and returns false; the items before it have
    // already been handed over.
    return builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_TITLE, &title) &&
           builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY, &reset) &&
           builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR, nullptr) &&
           builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, &soft);
}

bool menuPerform(const clap_plugin* p, const kit_clap_context_menu_target*, clap_id action) {
    // Action 1 is "Reset gain" from menuPopulate(). The number 2 given to "Soft" ends here with
    // false.
    if (action != 1) return false;
    self(p)->gain = 1.0;
    return true;
}

// The host receives this as an untyped pointer from getExtension(), so field order and signatures
// must match the context menu interface it casts to; the compiler cannot check that.
struct MenuExt {
    bool (*populate)(const clap_plugin*, const kit_clap_context_menu_target*,
                     const kit_clap_context_menu_builder*);
    bool (*perform)(const clap_plugin*, const kit_clap_context_menu_target*, clap_id);
};
const MenuExt menuExt{&menuPopulate, &menuPerform};

// ---- the plug-in ------------------------------------------------------------

bool init(const clap_plugin* p) {
    Probe* probe = self(p);
    // The host is asked here and not in createPlugin(), because CLAP forbids get_extension before
    // the plug-in's init.
    auto ext = [probe](const char* id) { return probe->host->get_extension(probe->host, id); };
    probe->log = static_cast<const kit_clap_host_log*>(ext(KIT_CLAP_EXT_LOG));
    probe->threads = static_cast<const clap_host_thread_check*>(ext(CLAP_EXT_THREAD_CHECK));
    probe->hostParams = static_cast<const clap_host_params*>(ext(CLAP_EXT_PARAMS));
    probe->timers = static_cast<const clap_host_timer_support*>(ext(CLAP_EXT_TIMER_SUPPORT));
    // Asks for a period of 30 milliseconds. A refusal does not stop init(), as the probe works
    // without a timer.
    if (probe->timers) probe->timers->register_timer(probe->host, 30, &probe->timer);
    say(probe, "init main=%d audio=%d", onMain(probe), onAudio(probe));
    return true;
}

void destroy(const clap_plugin* p) {
    Probe* probe = self(p);
    // The timer goes back first, while the probe still exists, so that no later tick reaches a
    // deleted object.
    if (probe->timers && probe->timer != CLAP_INVALID_ID) {
        probe->timers->unregister_timer(probe->host, probe->timer);
    }
    say(probe, "destroy");
    // The clap_plugin is a member of the probe, so p is dangling after this line. The log message
    // above has to come before it.
    delete probe;
}

bool activate(const clap_plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) {
    say(self(p), "activate %g %u %u", rate, minFrames, maxFrames);
    return true;
}

void deactivate(const clap_plugin* p) {
    say(self(p), "deactivate");
}

bool startProcessing(const clap_plugin* p) {
    say(self(p), "start audio=%d", onAudio(self(p)));
    return true;
}

void stopProcessing(const clap_plugin* p) {
    say(self(p), "stop audio=%d", onAudio(self(p)));
}

void reset(const clap_plugin* p) {
    say(self(p), "reset audio=%d", onAudio(self(p)));
}

clap_process_status process(const clap_plugin* p, const clap_process* pr) {
    Probe* probe = self(p);
    // All events are applied before any sample is computed, and their times are not looked at: a
    // gain event at frame 100 already affects frame 0 of this block.
    const uint32_t refused = handleEvents(probe, pr->in_events, pr->out_events);
    // A missing port counts as zero channels, which keeps the code below from touching buffers
    // that do not exist.
    const uint32_t inChannels = pr->audio_inputs_count ? pr->audio_inputs[0].channel_count : 0;
    const uint32_t outChannels = pr->audio_outputs_count ? pr->audio_outputs[0].channel_count : 0;
    // Only the first channel's pointers are compared, and only if both sides have a channel.
    const bool inPlace = inChannels && outChannels &&
                         pr->audio_inputs[0].data32[0] == pr->audio_outputs[0].data32[0];
    for (uint32_t c = 0; c < outChannels; ++c) {
        float* out = pr->audio_outputs[0].data32[c];
        // An output channel without a matching input is filled with silence: with 1 input and 2
        // output channels, channel 1 gets zeros.
        const float* in = c < inChannels ? pr->audio_inputs[0].data32[c] : nullptr;
        for (uint32_t i = 0; i < pr->frames_count; ++i) {
            // Each sample is read before the same index is written, so this also works when input
            // and output share a buffer.
            out[i] = in ? static_cast<float>(in[i] * probe->gain) : 0.0f;
        }
    }
    // Format and arguments must be changed together, since they pass through the variadic say().
    // The bool values are promoted to int and fit %d.
    say(probe,
        "process frames=%u ports=%u/%u channels=%u/%u in-place=%d main=%d audio=%d "
        "steady=%lld transport=%d refused=%u",
        pr->frames_count, pr->audio_inputs_count, pr->audio_outputs_count, inChannels, outChannels,
        inPlace, onMain(probe), onAudio(probe), static_cast<long long>(pr->steady_time),
        pr->transport != nullptr, refused);
    return CLAP_PROCESS_CONTINUE;
}

// Returns addresses of static tables, so they stay valid while the file is loaded. An unknown id
// gives null.
const void* getExtension(const clap_plugin*, const char* id) {
    if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &params;
    if (!std::strcmp(id, CLAP_EXT_STATE)) return &state;
    if (!std::strcmp(id, CLAP_EXT_AUDIO_PORTS)) return &audioPorts;
    if (!std::strcmp(id, CLAP_EXT_LATENCY)) return &latencyExt;
    if (!std::strcmp(id, CLAP_EXT_TIMER_SUPPORT)) return &timerExt;
    if (!std::strcmp(id, KIT_CLAP_EXT_CONTEXT_MENU)) return &menuExt;
    return nullptr;
}

// Command 2 leads here: it calls request_callback, and the host answers with this call later.
void onMainThread(const clap_plugin* p) {
    say(self(p), "main-thread main=%d audio=%d", onMain(self(p)), onAudio(self(p)));
}

// The null at the end is required, as the list carries no length.
const char* features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_descriptor descriptor{KIT_CLAP_VERSION,
                                        "kit.test.probe",
                                        "Probe",
                                        "Tolvo",
                                        "",
                                        "",
                                        "",
                                        "0.1",
                                        "Reports what its host does",
                                        features};

const clap_plugin* createPlugin(const clap_plugin_factory*, const clap_host* host, const char* id) {
    // Checked before anything is allocated, so a refusal leaves nothing to free.
    if (!host || !id || std::strcmp(id, descriptor.id) != 0) return nullptr;
    auto* probe = new Probe{};
    probe->host = host;
    // Filled by position. The second value is the plugin_data that self() reads, and without it
    // every callback would fail.
    probe->plugin = {
        &descriptor,      probe,           &init,  &destroy, &activate,     &deactivate,
        &startProcessing, &stopProcessing, &reset, &process, &getExtension, &onMainThread};
    return &probe->plugin;
}

uint32_t pluginCount(const clap_plugin_factory*) {
    return 1;
}

const clap_plugin_descriptor* pluginDescriptor(const clap_plugin_factory*, uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}

// With PROBE_NO_FACTORY no code refers to this table, hence the attribute; the same holds for
// presetFactory.
[[maybe_unused]] const clap_plugin_factory factory{&pluginCount, &pluginDescriptor, &createPlugin};

// ---- preset discovery ------------------------------------------------------
const kit_clap_preset_discovery_provider_descriptor providerDescriptor{
    KIT_CLAP_VERSION, "kit.test.probe.presets", "Probe presets", "Tolvo"};

// Holds the function table and the indexer it reports to. createProvider() allocates it,
// provider_data points back at it, and providerDestroy() deletes it.
struct Provider {
    kit_clap_preset_discovery_provider clap;
    const kit_clap_preset_discovery_indexer* indexer;
};

const kit_clap_preset_discovery_indexer* indexerOf(const kit_clap_preset_discovery_provider* p) {
    return static_cast<Provider*>(p->provider_data)->indexer;
}

bool providerInit(const kit_clap_preset_discovery_provider* p) {
    const auto* indexer = indexerOf(p);
    // This struct and the locations below live on the stack, so their addresses are good only
    // during the call that receives them.
    const kit_clap_preset_discovery_filetype type{"Probe preset", nullptr, "probe"};
    indexer->declare_filetype(indexer, &type);
    const kit_clap_preset_discovery_location inside{
        KIT_CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Inside",
        KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    indexer->declare_location(indexer, &inside);
    const kit_clap_preset_discovery_location wrong{0, "Inside with a path",
                                                   KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/"};
    // The answer is not looked at, so init succeeds even though the indexer turns this location
    // down.
    indexer->declare_location(indexer, &wrong);
    return true;
}

void providerDestroy(const kit_clap_preset_discovery_provider* p) {
    delete static_cast<Provider*>(p->provider_data);
}

bool providerMetadata(const kit_clap_preset_discovery_provider* p, uint32_t, const char*,
                      const kit_clap_preset_discovery_metadata_receiver* r) {
    // The order of these calls fixes the order of the notes the test compares: first the early
    // feature, then the preset without a load key, last the late file type. "bass" and the
    // favourite flag follow begin_preset and so belong to "Keyless".
    r->add_feature(r, "early");
    r->begin_preset(r, "Keyless", nullptr);
    r->add_feature(r, "bass");
    r->set_flags(r, KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE);
    const auto* indexer = indexerOf(p);
    const kit_clap_preset_discovery_filetype late{"Late", nullptr, "late"};
    indexer->declare_filetype(indexer, &late);
    return true;
}

const void* providerExtension(const kit_clap_preset_discovery_provider*, const char*) {
    return nullptr;
}

uint32_t providerCount(const kit_clap_preset_discovery_factory*) {
    return 1;
}

const kit_clap_preset_discovery_provider_descriptor* providerInfo(
    const kit_clap_preset_discovery_factory*, uint32_t index) {
    return index == 0 ? &providerDescriptor : nullptr;
}

const kit_clap_preset_discovery_provider* createProvider(
    const kit_clap_preset_discovery_factory*, const kit_clap_preset_discovery_indexer* indexer,
    const char* id) {
    if (std::strcmp(id, providerDescriptor.id) != 0) return nullptr;
    auto* provider = new Provider{};
    provider->clap = {&providerDescriptor, provider,          &providerInit,
                      &providerDestroy,    &providerMetadata, &providerExtension};
    provider->indexer = indexer;
    return &provider->clap;
}

[[maybe_unused]] const kit_clap_preset_discovery_factory presetFactory{
    &providerCount, &providerInfo, &createProvider};

bool entryInit(const char*) {
    // Counted before the build variant decides, so a refused init still shows as one call.
    ++entryCounts.init;
#ifdef PROBE_INIT_FAILS
    return false;
#else
    return true;
#endif
}

void entryDeinit() {
    ++entryCounts.deinit;
}

const void* entryFactory(const char* id) {
#ifdef PROBE_NO_FACTORY
    (void)id;
    // Null for any id, so this build has no preset discovery factory either.
    return nullptr;
#else
    if (std::strcmp(id, KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0) return &presetFactory;
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
#endif
}

}  // namespace

// Exported by its declaration in clap/entry.h.
extern "C" {

#ifdef PROBE_OLD_VERSION
// Only the version differs from the normal entry; the functions work, so a refusal of this file
// has to come from the version check.
const clap_plugin_entry clap_entry{{0, 9, 0}, &entryInit, &entryDeinit, &entryFactory};
#else
const clap_plugin_entry clap_entry{KIT_CLAP_VERSION, &entryInit, &entryDeinit, &entryFactory};
#endif

// For the loader tests: how often the entry was initialised and deinitialised.
CLAP_EXPORT void probe_entry_counts(int* init, int* deinit) {
    *init = entryCounts.init;
    *deinit = entryCounts.deinit;
}
}
