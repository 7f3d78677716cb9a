// A small product on kit for the settings tests: four parameters of the
// stepped and unstepped kinds (ids below), two factory presets, one extra text ("note"),
// Dice and Mutate through the editor path, and an editor stand-in that
// reports its pixel size, so that the plug-in's editor-side calls can be
// driven directly with our host recording what reaches it.
#pragma once

#include "host/event_list.h"
#include "host/host.h"
#include "kit/plugin/plugin.h"

#include <clap/ext/params.h>
#include <clap/plugin.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace settingstest {

// Ids equal to table positions, as products number them; built with
// KIT_TEST_SPARSE_IDS the same tests run on ids that are not, so that the
// framework's id lookup takes its search path: 1 sits at its own position, 2
// below the count at another, 40 and 1001 above the count.
#ifdef KIT_TEST_SPARSE_IDS
enum : uint32_t { kAmount = 40, kFrequency = 1, kShape = 1001, kBypass = 2 };
#else
enum : uint32_t { kAmount = 0, kFrequency = 1, kShape = 2, kBypass = 3 };
#endif

inline constexpr std::string_view kShapes[] = {"Sine", "Saw", "Square"};

inline constexpr kit::ParamInfo kParams[] = {
    {.id = kAmount,
     .key = "amount",
     .name = "Amount",
     .kind = kit::ParamKind::Percent,
     .min = 0,
     .max = 100,
     .defaultValue = 50},
    {.id = kFrequency,
     .key = "frequency",
     .name = "Frequency",
     .kind = kit::ParamKind::Frequency,
     .min = 20,
     .max = 12000,
     .defaultValue = 1000,
     .logScale = true},
    {.id = kShape,
     .key = "shape",
     .name = "Shape",
     .kind = kit::ParamKind::Choice,
     .min = 0,
     .max = 2,
     .defaultValue = 0,
     .choices = kShapes},
    {.id = kBypass,
     .key = "bypass",
     .name = "Bypass",
     .kind = kit::ParamKind::Toggle,
     .min = 0,
     .max = 1,
     .defaultValue = 0},
};

inline const clap_plugin_descriptor* productDescriptor() {
    static const char* features[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr};
    static const clap_plugin_descriptor d = {
        CLAP_VERSION, "test.kit.product", "Product", "Tolvo", "", "", "", "1.0.0", "", features};
    return &d;
}

class Product final : public kit::Plugin {
  public:
    explicit Product(const clap_host* host) : kit::Plugin(host, productDescriptor(), kParams) {
        editorFactory = [](kit::Plugin& plugin, double zoom) -> std::unique_ptr<kit::Editor> {
            return std::make_unique<FakeEditorImpl>(plugin, zoom);
        };
    }

    void prepare(double) override {}
    void processBlock(kit::ProcessBlock& block) override {
        const float gain = float(value(kAmount) / 100.0);
        for (uint32_t i = 0; i < block.frames; ++i) {
            block.outputL[i] = block.inputL[i] * gain;
            block.outputR[i] = block.inputR[i] * gain;
        }
    }
    kit::Size defaultEditorSize() const override { return {1000, 600}; }
    void buildView(kit::ui::View&) override {}
    bool resizable() const override { return true; }

    void saveExtraTexts(std::vector<kit::ExtraText>& list) const override {
        if (!note.empty()) list.push_back({"note", note});
    }
    void loadExtraTexts(const std::vector<kit::ExtraText>& list) override {
        note.clear();
        for (const kit::ExtraText& t : list)
            if (t.key == "note") note = t.value;
        ++extraTextLoads;
    }

    std::span<const kit::FactoryPreset> factoryPresets() const override { return factory_; }
    bool canRandomise() const override { return true; }
    void randomise(uint32_t seed) override {
        seeds.push_back(seed);
        std::mt19937 rng(seed);
        for (const kit::ParamInfo& info : kParams)
            setFromEditor(info.id, std::uniform_real_distribution<double>(info.min, info.max)(rng));
    }
    void mutate(uint32_t seed) override {
        seeds.push_back(seed);
        std::mt19937 rng(seed);
        setFromEditor(kAmount, std::fmod(value(kAmount) + 1.0 +
                                             std::uniform_real_distribution<double>(0, 5)(rng),
                                         100.0));
    }

    std::string note;
    int extraTextLoads = 0;
    std::vector<uint32_t> seeds;

    // What the editor stand-in was told.
    struct EditorLog {
        std::vector<double> scales;
        std::vector<std::pair<uint32_t, uint32_t>> sizes;  // setSize calls
    } editorLog;

  private:
    class FakeEditorImpl final : public kit::Editor {
      public:
        FakeEditorImpl(kit::Plugin& plugin, double zoom) : plugin_(static_cast<Product&>(plugin)) {
            const kit::Size size = plugin.editorSize();
            width_ = uint32_t(std::lround(size.width * zoom));
            height_ = uint32_t(std::lround(size.height * zoom));
        }
        bool getSize(uint32_t* width, uint32_t* height) override {
            *width = width_;
            *height = height_;
            return true;
        }
        // Never smaller than 400 by 300 pixels.
        bool adjustSize(uint32_t* width, uint32_t* height) override {
            *width = std::max<uint32_t>(*width, 400);
            *height = std::max<uint32_t>(*height, 300);
            return true;
        }
        bool setSize(uint32_t width, uint32_t height) override {
            width_ = width;
            height_ = height;
            plugin_.editorLog.sizes.emplace_back(width, height);
            return true;
        }
        bool setParent(const clap_window*) override { return true; }
        bool show() override { return true; }
        bool hide() override { return true; }
        void tick() override {}
        void setScale(double zoom) override {
            const kit::Size size = plugin_.editorSize();
            width_ = uint32_t(std::lround(size.width * zoom));
            height_ = uint32_t(std::lround(size.height * zoom));
            plugin_.editorLog.scales.push_back(zoom);
        }

      private:
        Product& plugin_;
        uint32_t width_ = 0;
        uint32_t height_ = 0;
    };

    std::vector<kit::FactoryPreset> factory_ = {
        {"Bright", "Laser", "kit-state 1\namount=80\nfrequency=5000\nshape=1\n"},
        {"Dark", "Drums", "kit-state 1\namount=20\nfrequency=200\ntext.note=dark\n"},
    };
};

// Stereo buffers and a process call for a product, driven without an Instance.
class Rig {
  public:
    static constexpr uint32_t kFrames = 64;

    explicit Rig(kit::Plugin& plugin) : plugin_(plugin) {
        for (int c = 0; c < 2; ++c) {
            in_[c].assign(kFrames, 0.5f);
            out_[c].assign(kFrames, 0.0f);
            inPtr_[c] = in_[c].data();
            outPtr_[c] = out_[c].data();
        }
        inBuffer_.data32 = inPtr_;
        inBuffer_.channel_count = 2;
        outBuffer_.data32 = outPtr_;
        outBuffer_.channel_count = 2;
        plugin_.activate(48000);
    }

    // One block; the plug-in's events for the host land in `out`.
    void process(kithost::OutputEventList& out, const kithost::InputEventList* in = nullptr) {
        clap_process p{};
        p.steady_time = -1;
        p.frames_count = kFrames;
        p.audio_inputs = &inBuffer_;
        p.audio_inputs_count = 1;
        p.audio_outputs = &outBuffer_;
        p.audio_outputs_count = 1;
        p.in_events = in ? in->clap() : empty_.clap();
        p.out_events = out.clap();
        plugin_.process(&p);
    }

  private:
    kit::Plugin& plugin_;
    std::vector<float> in_[2], out_[2];
    float* inPtr_[2];
    float* outPtr_[2];
    clap_audio_buffer inBuffer_{};
    clap_audio_buffer outBuffer_{};
    kithost::InputEventList empty_;
};

// A fresh, empty preset folder named by KIT_PRESETS for the test's lifetime.
class PresetFolder {
  public:
    PresetFolder() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("kit-presets-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root_);
        setenv("KIT_PRESETS", root_.string().c_str(), 1);
    }
    ~PresetFolder() {
        unsetenv("KIT_PRESETS");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    // Where the test product keeps its presets.
    std::filesystem::path folder() const { return root_ / productDescriptor()->id; }

  private:
    std::filesystem::path root_;
};

}  // namespace settingstest
