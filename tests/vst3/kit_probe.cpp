// A small product on kit with a real editor, in a VST3 module of its own: one
// parameter and one widget over the whole view that drags it, as a knob
// does (gesture begin on press, a value per move, gesture end on release).
#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/view.h"
#include "kit/ui/toolkit/widget.h"
#include "kit/ui/window/window.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstring>

namespace {

// Passes stereo audio through unchanged and offers one percent parameter, so what matters here is
// the path from the editor to that parameter. The host reaches the factory through the entry, the
// factory makes a plug-in and gives it a window maker, and buildView fills the view with a single
// widget. Pointer events on that widget become a gesture begin, clamped values and a gesture end,
// sent to parameter id 0.
constexpr kit::ParamInfo kParams[] = {
    {0, "level", "Level", kit::ParamKind::Percent, 0, 100, 50, {}, false, false, "", false},
};

class Slider final : public kit::ui::Widget {
  public:
    explicit Slider(kit::Plugin& plugin) : plugin_(plugin) {}
    void draw(NVGcontext*) override {}
    std::optional<uint32_t> parameter() const override { return 0; }
    void press(kit::ui::Point pos, bool) override {
        plugin_.beginGesture(0);
        set(pos);
    }
    void drag(kit::ui::Point pos, bool) override { set(pos); }
    void release() override { plugin_.endGesture(0); }

  private:
    // Only the horizontal position counts. With a width of 400, x = 100 gives 25, while a drag out
    // to x = -20 gives -5 and is clamped to 0. The width must not be zero; buildView sets it
    // before any press.
    void set(kit::ui::Point pos) {
        plugin_.setFromEditor(0, std::clamp(100.0 * pos.x / bounds.w, 0.0, 100.0));
    }
    kit::Plugin& plugin_;
};

const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};
const clap_plugin_descriptor kDescriptor = {
    KIT_CLAP_VERSION, "kit.vst3.kit-probe", "Kit Probe", "Kit Tests", "", "", "",
    "1.0.0",          "Editor probe",       kFeatures};

class KitProbe final : public kit::Plugin {
  public:
    explicit KitProbe(const clap_host* host) : kit::Plugin(host, &kDescriptor, kParams) {}
    void prepare(double) override {}
    void processBlock(kit::ProcessBlock& b) override {
        std::copy_n(b.inputL, b.frames, b.outputL);
        std::copy_n(b.inputR, b.frames, b.outputR);
    }
    kit::Size defaultEditorSize() const override { return {400, 300}; }
    void buildView(kit::ui::View& view) override {
        // These bounds repeat defaultEditorSize, so a change to one needs the same change in the
        // other.
        view.add(std::make_unique<Slider>(*this))->bounds = {0, 0, 400, 300};
    }
};

uint32_t CLAP_ABI count(const clap_plugin_factory*) {
    return 1;
}
const clap_plugin_descriptor* CLAP_ABI descriptor(const clap_plugin_factory*, uint32_t i) {
    return i == 0 ? &kDescriptor : nullptr;
}
const clap_plugin* CLAP_ABI create(const clap_plugin_factory*, const clap_host* host,
                                   const char* id) {
    if (!id || std::strcmp(id, kDescriptor.id) != 0) return nullptr;
    auto* probe = new KitProbe(host);
    // Set before the host receives the plug-in, so it is in place when an editor is asked for.
    probe->editorFactory = kit::ui::createWindow;
    return probe->clapPlugin();
}
const clap_plugin_factory kFactory = {count, descriptor, create};

bool CLAP_ABI init(const char*) {
    return true;
}
void CLAP_ABI deinit() {}
const void* CLAP_ABI factory(const char* id) {
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace

extern "C" const clap_plugin_entry clap_entry = {KIT_CLAP_VERSION, init, deinit, factory};
