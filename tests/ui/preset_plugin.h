// A small product with factory presets and a preset folder of its own, and
// the editor's preset widgets in a View laid out as the Window lays them out.
#pragma once

#include <gtest/gtest.h>

#include "test_plugin.h"

#include "kit/ui/chrome/browser_state.h"
#include "kit/ui/chrome/header.h"
#include "kit/ui/chrome/preset_bar.h"
#include "kit/ui/chrome/preset_browser.h"
#include "kit/ui/toolkit/view.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace uitest {

namespace fs = std::filesystem;

// A fresh "KIT_PRESETS" folder for one test; the plug-in's presets live in
// its "test.editor" folder.
struct PresetFolder {
    fs::path root;
    explicit PresetFolder(const std::string& name) {
        root = fs::temp_directory_path() / ("kit-presets-" + std::to_string(getpid())) / name;
        fs::remove_all(root);
        fs::create_directories(root / "test.editor");
        setenv("KIT_PRESETS", root.string().c_str(), 1);
    }
    ~PresetFolder() {
        unsetenv("KIT_PRESETS");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path folder() const { return root / "test.editor"; }
    void addUserPreset(const std::string& name, double level = 0.5) const {
        std::ofstream(folder() / (name + ".txt")) << "kit-state 1\nlevel=" << level << "\n";
    }
};

inline kit::FactoryPreset preset(std::string name, std::string category, double level = 0.5) {
    return {std::move(name), std::move(category),
            "kit-state 1\nlevel=" + std::to_string(level) + "\n"};
}

struct PresetPlugin : TestPlugin {
    std::vector<kit::FactoryPreset> factory;
    bool randomises = true;
    PresetPlugin() { size = {1000, 600}; }
    std::span<const kit::FactoryPreset> factoryPresets() const override { return factory; }
    bool canRandomise() const override { return randomises; }
    void randomise(uint32_t seed) override { setValue(0, (seed % 1000) / 1000.0); }
    void mutate(uint32_t seed) override { setValue(0, (seed % 1000) / 1000.0); }
};

// The header, the bar and the browser where the Window puts them.
struct PresetEditor {
    kit::ui::View view;
    kit::ui::BrowserState state;
    kit::ui::Header* header = nullptr;
    kit::ui::PresetBar* bar = nullptr;
    kit::ui::PresetBrowser* browser = nullptr;

    explicit PresetEditor(kit::Plugin& plugin, kit::ui::Size size = {1000, 600}) {
        view.reset(size);
        // Label-style widths as a monospaced font would give them.
        view.measureText = [](std::string_view text, bool) { return 8.0f * text.size(); };
        const float w = size.width, h = size.height;
        header =
            view.add(std::make_unique<kit::ui::Header>(plugin, view, kit::ui::Rect{0, 0, w, 48}));
        bar = view.add(std::make_unique<kit::ui::PresetBar>(plugin, view, state.open,
                                                            kit::ui::Rect{232, 8, w - 360, 32}));
        browser = view.add(std::make_unique<kit::ui::PresetBrowser>(
            plugin, view, state, kit::ui::Rect{16, 48, w - 32, h - 64}));
    }
    void click(kit::ui::Point p) {
        view.pointerMove(p, false);
        view.press(p, false, false);
        view.release();
        frame();
    }
    void click(kit::ui::Rect r) { click(kit::ui::Point{r.x + r.w / 2, r.y + r.h / 2}); }
    // What a frame does before drawing: every widget ticks.
    void frame() {
        for (const auto& w : view.widgets()) w->tick(1.0 / 60);
    }
    void open() {
        if (!state.open) click(*bar->box(kit::ui::PresetBar::Element::Name));
    }
    void type(std::string_view text) { view.textInput(text); }
    void key(kit::ui::KeyCommand command) {
        view.keyCommand(command);
        frame();
    }
    const kit::ui::PresetBrowser::Chip* chip(std::string_view label) const {
        for (const auto& c : browser->chips())
            if (c.label == label) return &c;
        return nullptr;
    }
    // The listed rows as text: presets by name, headers as "[Category]", empty rows as "".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& row : browser->rows()) {
            using Kind = kit::ui::PresetBrowser::Row::Kind;
            out.push_back(row.kind == Kind::Header ? "[" + row.text + "]" : row.text);
        }
        return out;
    }
    // The box of the listed preset row called `name`.
    kit::ui::Rect rowOf(std::string_view name) const {
        const auto list = browser->rows();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].kind == kit::ui::PresetBrowser::Row::Kind::Preset && list[i].text == name)
                return browser->rowBox(i);
        ADD_FAILURE() << "no row " << name;
        return {};
    }
};

}  // namespace uitest
