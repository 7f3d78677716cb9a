// A small product for window tests: one parameter and a layout the test sets.
#pragma once

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/view.h"

#include <clap/plugin.h>

#include <functional>

namespace uitest {

// Supplies a plug-in that does no audio work and whose editor follows public fields, which a test
// sets and the overrides read afresh on each call, while the descriptor and parameters are local
// statics that stay valid after their functions return.
inline const clap_plugin_descriptor* testDescriptor() {
    // The list ends at its null entry, so this one has no features.
    static const char* features[] = {nullptr};
    static const clap_plugin_descriptor d = {CLAP_VERSION, "test.editor", "Probe", "vrm",   "", "",
                                             "",           "0.9.1",       "",      features};
    return &d;
}

inline std::span<const kit::ParamInfo> testParams() {
    static const kit::ParamInfo params[] = {[] {
        kit::ParamInfo info;
        info.key = "level";
        info.name = "Level";
        info.defaultValue = 0.5;
        return info;
    }()};
    // The span only points at the array, which is why that is static.
    return params;
}

struct TestPlugin : kit::Plugin {
    explicit TestPlugin(const clap_host* host = nullptr)
        : kit::Plugin(host, testDescriptor(), testParams()) {
        palette = kit::findPalette("tone");
    }
    std::function<void(kit::ui::View&)> layout;
    kit::Size size = {400, 300};
    bool canResize = true;
    uint32_t generation = 0;

    void prepare(double) override {}
    void processBlock(kit::ProcessBlock&) override {}
    kit::Size defaultEditorSize() const override { return size; }
    void buildView(kit::ui::View& view) override {
        // Without a layout nothing is added to the view.
        if (layout) layout(view);
    }
    bool resizable() const override { return canResize; }
    kit::Size minimumEditorSize() const override { return {300, 200}; }
    uint32_t viewGeneration() const override { return generation; }
};

}  // namespace uitest
