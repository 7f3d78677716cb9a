// Frequency lines through the editor's input rules and a View: picking,
// a drag as one gesture and one undo step, limits, and the parameter menu.
#include "test_plugin.h"

#include "kit/ui/editor_input.h"
#include "kit/ui/frequency_lines.h"
#include "kit/ui/stage.h"
#include "kit/ui/trace.h"
#include "kit/ui/view.h"

#include <clap/events.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace uitest {
namespace {

using namespace kit::ui;

std::span<const kit::ParamInfo> lineParams() {
    static const kit::ParamInfo params[] = {
        [] {
            kit::ParamInfo info;
            info.id = 0;
            info.key = "low";
            info.name = "Low";
            info.kind = kit::ParamKind::Frequency;
            info.min = 20.0;
            info.max = 20000.0;
            info.defaultValue = 20.0;
            info.logScale = true;
            return info;
        }(),
        [] {
            kit::ParamInfo info;
            info.id = 1;
            info.key = "frequency";
            info.name = "Frequency";
            info.kind = kit::ParamKind::Frequency;
            info.min = 20.0;
            info.max = 12000.0;
            info.defaultValue = 1000.0;
            info.logScale = true;
            return info;
        }(),
    };
    return params;
}

struct LinesPlugin : kit::Plugin {
    LinesPlugin() : kit::Plugin(nullptr, testDescriptor(), lineParams()) {}
    void prepare(double) override {}
    void processBlock(kit::ProcessBlock&) override {}
    kit::Size defaultEditorSize() const override { return {1000, 600}; }
    void buildView(kit::ui::View&) override {}
};

// The input rules' window and plug-in: change brackets and menus go to the plug-in.
struct PluginInput : InputHost {
    kit::Plugin& plugin;
    explicit PluginInput(kit::Plugin& p) : plugin(p) {}
    bool resizable() const override { return false; }
    void beginChange() override { plugin.beginChange(); }
    void finishChange() override { plugin.finishChange(); }
    void undo() override { plugin.undo(); }
    void redo() override { plugin.redo(); }
    void requestResize(uint32_t, uint32_t) override {}
    std::vector<MenuItem> paramMenu(uint32_t id) override { return plugin.paramMenu(id); }
    void grabFocus() override {}
    void returnFocus() override {}
    void requestPaste() override {}
};

// What the plug-in sends the host, one word per event.
std::vector<std::string> sentEvents(kit::Plugin& plugin) {
    std::vector<std::string> events;
    clap_output_events out{&events, [](const clap_output_events* list, const clap_event_header* e) {
                               auto* log = static_cast<std::vector<std::string>*>(list->ctx);
                               if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
                                   log->push_back("begin");
                               else if (e->type == CLAP_EVENT_PARAM_GESTURE_END)
                                   log->push_back("end");
                               else if (e->type == CLAP_EVENT_PARAM_VALUE)
                                   log->push_back("value");
                               return true;
                           }};
    plugin.flushToHost(&out);
    return events;
}

constexpr Rect kStage = {24, 90, 952, 286};
constexpr Modifiers kNone{};

struct FrequencyLinesTest : ::testing::Test {
    LinesPlugin plugin;
    View view;
    PluginInput host{plugin};
    EditorInput input{view, host};
    kit::StageSettings settings;
    FrequencyLines* lines = nullptr;

    void build(std::vector<LineSpec> entries) {
        view.reset({1000, 600});
        view.add(std::make_unique<Stage>(view, kStage, settings));
        lines = view.add(std::make_unique<FrequencyLines>(plugin, kStage, std::move(entries)));
    }
    static LineSpec zap() {
        LineSpec line;
        line.paramId = 1;
        line.label = "Zap";
        return line;
    }
    static float xOf(double hz) { return kStage.x + float(axisPosition(hz)) * kStage.w; }
    void drag(float from, std::initializer_list<float> to) {
        const float y = 200;
        input.pointerMove(from, y, kNone);
        input.buttonPress(Button::Left, from, y, 1.0, kNone);
        for (float x : to) input.pointerMove(x, y, kNone);
        input.buttonRelease(Button::Left, to.size() ? *(to.end() - 1) : from, y, kNone);
    }
};

TEST_F(FrequencyLinesTest, ADragIsOneGestureAndOneUndoStepWithinTheParametersRange) {
    build({zap()});
    sentEvents(plugin);
    const float line = xOf(1000.0);
    drag(line + 5, {xOf(500.0), xOf(2000.0), kStage.right() + 50});
    EXPECT_EQ(plugin.value(1), 12000.0);  // the axis goes on to 20 kHz, the parameter not
    EXPECT_EQ(sentEvents(plugin),
              (std::vector<std::string>{"begin", "value", "value", "value", "end"}));
    EXPECT_EQ(plugin.history().undoCount(), 1u);
    EXPECT_EQ(lines->dragIndex(), -1);

    drag(xOf(12000.0), {xOf(700.0)});
    EXPECT_NEAR(plugin.value(1), 700.0, 0.01);
    drag(xOf(700.0), {kStage.x - 30});
    EXPECT_EQ(plugin.value(1), 20.0);
    EXPECT_EQ(plugin.history().undoCount(), 3u);
}

TEST_F(FrequencyLinesTest, OnlyWithinSixUnitsDoesALineTakeThePressOrOfferItsMenu) {
    build({zap()});
    sentEvents(plugin);
    const float line = xOf(1000.0);
    drag(line + 7, {line + 100});
    EXPECT_EQ(plugin.value(1), 1000.0);
    EXPECT_TRUE(sentEvents(plugin).empty());
    EXPECT_EQ(plugin.history().undoCount(), 0u);

    input.buttonPress(Button::Right, line - 7, 200, 2.0, kNone);
    input.buttonRelease(Button::Right, line - 7, 200, kNone);
    EXPECT_EQ(view.menu(), nullptr);
    input.buttonPress(Button::Right, line - 6, 200, 3.0, kNone);
    input.buttonRelease(Button::Right, line - 6, 200, kNone);
    ASSERT_NE(view.menu(), nullptr);
    const auto& panels = view.menu()->panels();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels[0].items->front().label.rfind("Reset", 0), 0u);
}

TEST_F(FrequencyLinesTest, PickingTakesTheNearestAndOnEqualDistanceTheLater) {
    LineSpec mark;
    mark.freq = 1000.0;
    LineSpec hidden = zap();
    hidden.visible = [] { return false; };
    build({zap(), zap(), mark, hidden});
    // Both parameter lines are at 1 kHz: the later one of equals wins.
    const float x = xOf(1000.0);
    EXPECT_EQ(lines->lineAt(x), 1);
    EXPECT_EQ(lines->lineAt(x + 6), 1);
    EXPECT_EQ(lines->lineAt(x + 6.5f), -1);

    // Two lines 4 units apart, with the pointer between them.
    LineSpec left = zap(), right = zap();
    left.paramId = 0;  // at 20 Hz, the left edge
    build({left, right});
    plugin.setValue(1, axisFrequency(4.0 / kStage.w));
    EXPECT_EQ(lines->lineAt(kStage.x + 1.5f), 0);
    EXPECT_EQ(lines->lineAt(kStage.x + 2.5f), 1);
    EXPECT_EQ(lines->lineAt(kStage.x + 2.0f), 1);

    // A mark is never picked; hover over it shows no parameter.
    build({mark});
    input.pointerMove(x, 200, kNone);
    EXPECT_EQ(lines->lineAt(x), -1);
    EXPECT_EQ(lines->parameter(), std::nullopt);
}

}  // namespace
}  // namespace uitest
