// kit::Plugin: the CLAP plug-in every product derives from. It owns the
// clap_plugin record, answers the host's extension queries, cuts the host's
// process call into processBlock calls, and owns the editor while it is open.
// A product supplies its parameter table and overrides the hooks below.
#pragma once

#include "clap_extras.h"
#include "kit/state/change_history.h"
#include "kit/plugin/editor.h"
#include "kit/presets/factory_preset.h"
#include "kit/glyph/command.h"
#include "kit/plugin/menu_item.h"
#include "kit/plugin/note_queue.h"
#include "kit/plugin/palette.h"
#include "kit/params/param_event_ring.h"
#include "kit/params/param_indication.h"
#include "kit/params/param_set.h"
#include "kit/presets/preset_library.h"
#include "kit/plugin/process_block.h"
#include "kit/plugin/size.h"
#include "kit/state/snapshot.h"
#include "kit/plugin/stage_settings.h"
#include "kit/state/state_entries.h"

#include <clap/plugin.h>
#include <clap/process.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
namespace ui {
class View;
}

enum class PluginKind : uint32_t { Effect = 0, NoteEffect = 1, Instrument = 2 };

// What a knob would take as a "modulation" drag payload; no product offers one yet.
struct ModulationSource;

class Plugin {
  public:
    Plugin(const clap_host* host, const clap_plugin_descriptor* descriptor,
           std::span<const ParamInfo> params);
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // ---- product hooks, in slot order -------------------------------------
    virtual ~Plugin();
    virtual void prepare(double sampleRate) = 0;
    virtual void reset() {}
    virtual void processBlock(ProcessBlock& block) = 0;
    virtual Size defaultEditorSize() const = 0;
    virtual void buildView(ui::View& view) = 0;
    virtual bool resizable() const { return false; }
    virtual Size minimumEditorSize() const { return defaultEditorSize(); }
    virtual uint32_t latency() const { return 0; }
    virtual uint32_t viewGeneration() const { return 0; }
    // A loaded state's entries of keys that neither the framework nor these
    // two write (asked right after the load and at each save) are a newer
    // version's: they are written back unchanged after the known ones.
    virtual void saveExtraNumbers(std::vector<ExtraNumber>& /*list*/) const {}
    virtual void loadExtraNumbers(const std::vector<ExtraNumber>& /*list*/) {}
    virtual std::string_view helpText() const;
    virtual bool hasSidechain() const { return false; }
    virtual const ModulationSource* modulationFor(uint32_t /*paramId*/) const { return nullptr; }
    virtual void saveExtraTexts(std::vector<ExtraText>& /*list*/) const {}
    virtual void loadExtraTexts(const std::vector<ExtraText>& /*list*/) {}
    virtual std::span<const FactoryPreset> factoryPresets() const { return {}; }
    virtual bool canRandomise() const { return false; }
    virtual void randomise(uint32_t /*seed*/) {}
    virtual void mutate(uint32_t /*seed*/) {}
    virtual ParamInfo displayInfo(const ParamInfo& info) const { return info; }
    // The tail of the current setting at `sampleRate`, estimated now: what
    // tail() answers while the plug-in is not active.
    virtual uint32_t tailAt(double /*sampleRate*/) const { return 0; }

    // ---- the CLAP face ----------------------------------------------------
    const clap_plugin* clapPlugin() const { return &plugin_; }
    static Plugin* from(const clap_plugin* plugin) {
        return static_cast<Plugin*>(plugin->plugin_data);
    }
    const clap_host* host() const { return host_; }
    const clap_plugin_descriptor* descriptor() const { return plugin_.desc; }

    // ---- parameters -------------------------------------------------------
    const ParamSet& params() const { return params_; }
    double value(uint32_t id) const { return params_.value(id); }
    bool setValue(uint32_t id, double v) { return params_.setValue(id, v); }
    // The host's modulation offset (CLAP_EVENT_PARAM_MOD) and the value the
    // sound uses with it; the offset is never saved and never an undo step.
    double modulation(uint32_t id) const { return params_.offset(id); }
    double modulatedValue(uint32_t id) const { return params_.modulatedValue(id); }
    // An editor change: the value stored, a value event queued for the host,
    // the host asked to flush. False when nothing was stored.
    bool setFromEditor(uint32_t id, double v);
    // Value text and text value through displayInfo.
    std::string valueText(const ParamInfo& info, double v) const;
    std::optional<double> textValue(const ParamInfo& info, std::string_view text) const;

    // What the host indicates about a parameter ("clap.param-indication");
    // null for an id not in the table or before the host's first indication.
    const ParamIndication* indication(uint32_t id) const;
    // Counts every indication the host made, so that the editor sees a change.
    uint32_t indicationChanges() const { return indicationChanges_; }
    void setMappingIndication(uint32_t id, bool mapped, std::optional<kit_clap_color> colour);
    void setAutomationIndication(uint32_t id, uint32_t state, std::optional<kit_clap_color> colour);

    // ---- state --------------------------------------------------------------
    std::string stateText() const;
    bool loadState(std::string_view text);

    // ---- editor -------------------------------------------------------------
    Editor* editor() const { return editor_.get(); }
    double zoom() const { return zoom_; }
    Size editorSize() const;
    uint32_t timerId() const { return timerId_; }

    // ---- processing ---------------------------------------------------------
    double sampleRate() const { return sampleRate_; }
    // How long the output rings after the input stops, in samples ("clap.tail").
    // While active, what the product set from processBlock, where a change is
    // told to the host, or from prepare; before the first activation (at the
    // default rate) and between activations, tailAt of the current setting.
    // INT32_MAX or more: endless.
    void setTail(uint32_t samples);
    uint32_t tail() const {
        return active_.load(std::memory_order_relaxed) ? tail_.load(std::memory_order_relaxed)
                                                       : tailAt(sampleRate_);
    }
    PluginKind kind() const { return kind_; }

    // Product choices the factory installs right after construction.
    const Palette* palette = nullptr;
    std::span<const glyph::Command> headerMark;
    EditorFactory editorFactory = nullptr;
    void setKind(PluginKind kind) { kind_ = kind; }
    // The main ports offer 64-bit audio, and processBlock reads and writes
    // the 64-bit pointers of ProcessBlock when the host gives them.
    bool takes64BitAudio = false;

    // Host extension `id`, or null when the host has none.
    template <class T>
    const T* hostExtension(const char* id) const {
        if (!host_ || !host_->get_extension) return nullptr;
        return static_cast<const T*>(host_->get_extension(host_, id));
    }

    // ---- called by the CLAP glue ------------------------------------------
    bool activate(double sampleRate);
    void deactivate() { active_.store(false, std::memory_order_relaxed); }
    clap_process_status process(const clap_process* process);
    const void* extension(const char* id) const;
    bool guiCreate();
    void guiDestroy();
    void onTimer();
    uint32_t reportedLatency() const { return reportedLatency_; }
    // "clap.params" flush: host values in, the editor's queued events out.
    void flush(const clap_input_events* in, const clap_output_events* out);
    // A host's parameter value, global modulation or gesture event; others
    // are passed over. True for a value it changed outside a host gesture.
    bool applyHostParamEvent(const clap_event_header* event);
    // Every modulation offset back to 0: at the host's reset and deactivation.
    void clearModulation() { params_.clearOffsets(); }
    // Sends every queued editor event to the host, oldest first.
    void flushToHost(const clap_output_events* out);

    // ==== editor gestures, state, editor settings, history and presets =====
    // All of these run on the main thread.

    // Parameter changes made in the editor; they reach the host as events.
    // (setFromEditor is with the parameters above.)
    void beginGesture(uint32_t id);
    void endGesture(uint32_t id);
    // False, and nothing changed, when the id is unknown or the text unreadable.
    bool setFromText(uint32_t id, std::string_view text);
    void resetToDefault(uint32_t id);
    // "Reset to ..." and, after a separator, the host's own entries for the parameter.
    std::vector<MenuItem> paramMenu(uint32_t id);
    // The host adds entries of its own to parameter menus.
    bool hostHasParamMenu() const;

    // The preset form of the state text, and what loading applies after parsing.
    std::string presetText() const;
    void applyStateExtras(const std::vector<ExtraNumber>& numbers,
                          const std::vector<ExtraText>& texts);

    // Editor settings; they travel in the state text, never in presets or history.
    void setZoom(double z);
    void setUserSize(float width, float height);
    Size userSize() const { return userSize_; }
    float glow() const { return stage_.glow; }
    float trails() const { return stage_.trails; }
    // Snap to the nearest level (glow 0, 0.5, 1; trails 0, 0.2, 0.7).
    void setGlow(float glow);
    void setTrails(float trails);
    // Glow, trails and freeze as one record the stage and its controls change directly.
    StageSettings& stageSettings() { return stage_; }

    // Change history, A/B, Dice and Mutate.
    Snapshot takeSnapshot(const Snapshot* base = nullptr) const;
    void applySnapshot(const Snapshot& snapshot, const Snapshot& current);
    void beginChange();
    void endChange();
    void finishChange();
    void undo();
    void redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    const ChangeHistory& history() const { return history_; }
    void switchAB();
    void copyToOther();
    bool slotB() const { return slotB_; }
    bool hasOtherSlot() const { return otherSlot_.has_value(); }
    void dice();
    void mutateSetting();
    const std::string& currentPresetName() const { return currentPresetName_; }
    // A host's preset load (several values the host set in one call, none
    // inside a gesture of its own) becomes one undo step, and the factory
    // preset whose values it set names the setting. Host changes that follow
    // each other closely (automation) make one step. Runs on the editor's
    // timer, the host's main-thread callback and before every history step.
    void noticeHostChanges();

    // Presets: factory presets first, then the user's files.
    PresetLibrary& presets() { return presets_; }
    const PresetLibrary& presets() const { return presets_; }
    bool loadPreset(std::string_view name);
    // The text of the preset called `name`: the factory preset's, else the user
    // file's; nothing for a name that is no preset name (isPresetName).
    std::optional<std::string> findPreset(std::string_view name) const;
    // Loads `text` as the preset called `name`, as one change; false without the
    // header or for a name that is no preset name.
    bool loadPresetText(std::string_view name, std::string_view text);
    // Saves the setting as the user preset called by the cleaned `name`. A
    // factory preset's name is refused: a user file of that name could never
    // be loaded. False, with one line in *error, when nothing was saved.
    bool savePreset(std::string_view name, std::string* error = nullptr);
    bool isFactoryPreset(std::string_view name) const;
    std::vector<std::string> presetNames() const;
    std::vector<PresetEntry> presetEntries() const;
    // The parameters differ from those of the current preset (false without one).
    bool presetModified() const;
    // ==== end of editor gestures, state, editor settings, history, presets ==

  private:
    void collectNotes(const clap_process* process);
    void passThrough(const clap_process* process);
    // Marks each output channel that holds only zeros in its constant mask.
    void markSilence(const clap_process* process);

    clap_plugin plugin_;
    const clap_host* host_;
    ParamSet params_;
    ParamEventRing paramEventRing_;
    std::unique_ptr<Editor> editor_;

    // Editor settings.
    double zoom_ = 1.0;
    Size userSize_;
    StageSettings stage_;

    uint32_t timerId_ = CLAP_INVALID_ID;
    double sampleRate_ = 48000.0;
    uint32_t reportedLatency_ = 0;
    bool restartRequested_ = false;
    std::atomic<uint32_t> tail_{0};
    std::atomic<bool> active_{false};  // written on the main thread while not processing
    const kit_clap_host_tail* hostTail_ = nullptr;  // asked for at activation
    bool inProcess_ = false;                        // audio thread
    PluginKind kind_ = PluginKind::Effect;
    NoteQueue notes_;
    std::vector<ParamIndication> indications_;  // main thread
    uint32_t indicationChanges_ = 0;
    ParamIndication* indicationSlot(uint32_t id);

    // ==== editor gestures, state, editor settings, history and presets =====
    static PresetLibrary presetLibraryFor(const clap_plugin_descriptor* descriptor);
    void requestFlush() const;
    void requestRescan(uint32_t flags) const;
    void queueParamEvent(uint8_t kind, uint32_t id, double value = 0.0);
    // Hands the zoom to an open editor and asks the host for its new size.
    void applyZoomToEditor();
    void applyUserSizeToEditor();
    // The inactive A/B slot as a document, and back.
    std::string otherSlotDocument() const;
    Snapshot snapshotFromDocument(std::string_view document) const;
    void startFreshHistory();
    void changeRandomly(bool mutate);
    // The setting as the main thread last knew it, for the next host load.
    void settle();
    // Host values on the audio thread (or in flush): true when `v` changed a
    // value outside a host gesture. countHostChanges tells the main thread
    // how many one call changed.
    bool applyHostValue(const clap_event_param_value& v);
    void countHostChanges(uint32_t changed);
    const FactoryPreset* factoryPresetWithCurrentValues() const;

    std::string currentPresetName_;
    // The parameter values (in table order) of the preset `presetValuesOf_`
    // names, as loaded, saved or read again when the name changed otherwise.
    mutable std::string presetValuesOf_;
    mutable std::vector<double> presetValues_;
    void notePresetValues() const;
    // The entry lines of the loaded state that this version does not read (a
    // newer version's), as they stood, each ended by a line feed: written
    // back after its own entries.
    std::string otherVersionLines_;
    ChangeHistory history_;
    ChangeHistory otherHistory_;
    std::optional<Snapshot> pendingChange_;
    uint32_t changeDepth_ = 0;
    bool slotB_ = false;
    std::optional<Snapshot> otherSlot_;
    PresetLibrary presets_;

    // Host changes: counted on the audio thread, looked at on the main thread.
    std::atomic<uint32_t> hostWrites_{0};  // calls that changed a value
    std::atomic<uint32_t> hostLoads_{0};   // calls that changed several
    int32_t hostGestures_ = 0;             // open host gestures (audio thread, flush)
    uint32_t seenHostWrites_ = 0;
    uint32_t seenHostLoads_ = 0;
    std::optional<Snapshot> settled_;
    bool hostStepOpen_ = false;  // the newest undo step is a host load's, still growing
    double lastHostLoad_ = 0.0;  // main thread's clock, seconds
    // ==== end of editor gestures, state, editor settings, history, presets ==
};

}  // namespace kit
