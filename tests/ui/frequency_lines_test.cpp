// Frequency lines through the editor's input rules and a View: picking, a
// drag as one gesture and one undo step, limits, the parameter menu, fine
// drags, the wheel and typed values.
#include "headless_vg.h"
#include "test_plugin.h"

#include "kit/plugin/clap_extensions.h"
#include "kit/params/param_info.h"
#include "kit/ui/toolkit/editor_input.h"
#include "kit/ui/stage/frequency_lines.h"
#include "kit/ui/platform/pugl.h"
#include "kit/ui/stage/stage.h"
#include "kit/ui/stage/trace.h"
#include "kit/ui/toolkit/view.h"

#include <clap/events.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace uitest {
namespace {

using namespace kit::ui;

// The table is a function-local static because the span returned here only points at it. Each
// entry's position equals its id, so lineParams()[1] in the wheel test and plugin.value(1) mean
// the same parameter; keep the two in step when adding one.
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
            // Lower than the 20 kHz end of the axis, so a drag to the stage's right edge has to
            // stop at the parameter's own limit and not at the axis's.
            info.max = 12000.0;
            info.defaultValue = 1000.0;
            info.logScale = true;
            return info;
        }(),
    };
    return params;
}

// The least a kit::Plugin needs to exist: no audio work and no view of its own. The tests look at
// its parameter values, undo history and outgoing events. The host may be null, which is how the
// fixture makes it.
struct LinesPlugin : kit::Plugin {
    explicit LinesPlugin(const clap_host* host = nullptr)
        : kit::Plugin(host, testDescriptor(), lineParams()) {}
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
    // The callback has to be a plain function pointer, so the lambda captures nothing and reaches
    // the vector through ctx.
    clap_output_events out{&events, [](const clap_output_events* list, const clap_event_header* e) {
                               auto* log = static_cast<std::vector<std::string>*>(list->ctx);
                               // Events of other types are accepted but leave no word in the log.
                               if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
                                   log->push_back("begin");
                               else if (e->type == CLAP_EVENT_PARAM_GESTURE_END)
                                   log->push_back("end");
                               else if (e->type == CLAP_EVENT_PARAM_VALUE)
                                   log->push_back("value");
                               // True tells the sender that the event was taken.
                               return true;
                           }};
    // Flushing empties what is pending, so tests call this once before an action to discard older
    // events and once after it to see only what the action sent.
    plugin.flushToHost(&out);
    return events;
}

// One complete gesture with one value, or nothing.
std::vector<std::string> oneGestureIf(bool sent) {
    return sent ? std::vector<std::string>{"begin", "value", "end"} : std::vector<std::string>{};
}

// The right edge is at 24 + 952 = 976, and one unit across is 1/952 of the frequency axis.
constexpr Rect kStage = {24, 90, 952, 286};
constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false};
constexpr uint32_t kEnter = '\r';

// The member order matters: host keeps a reference to plugin, and input is built from view and
// host. Declared first, plugin also outlives the view, whose lines were constructed with it.
struct FrequencyLinesTest : ::testing::Test {
    LinesPlugin plugin;
    View view;
    PluginInput host{plugin};
    EditorInput input{view, host};
    kit::StageSettings settings;
    // Owned by the view; build() sets it anew.
    FrequencyLines* lines = nullptr;

    // Tests may call this several times. Only the view is made afresh: parameter values and undo
    // history carry over, so later builds in a test start from whatever the earlier part left.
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
    // Window x of a frequency: 20 Hz gives 24, the stage's left edge, and 20 kHz gives 976, its
    // right edge.
    static float xOf(double hz) { return kStage.x + float(axisPosition(hz)) * kStage.w; }
    void drag(float from, std::initializer_list<float> to, Modifiers mods = kNone) {
        const float y = 200;
        input.pointerMove(from, y, mods);
        // The clock moves on a full second for every drag, so that a press is not taken for the
        // second half of a double click.
        input.buttonPress(Button::Left, from, y, clock += 1.0, mods);
        // One pointer move per entry, which is why the tests expect one value event for each x in
        // the list.
        for (float x : to) input.pointerMove(x, y, mods);
        // Released where the last move ended, or at the start when the list is empty.
        input.buttonRelease(Button::Left, to.size() ? *(to.end() - 1) : from, y, mods);
    }
    // Neither moves the pointer first nor advances the clock; the caller passes the time, which
    // decides whether two clicks make a double click.
    void click(float x, float y, double at) {
        input.buttonPress(Button::Left, x, y, at, kNone);
        input.buttonRelease(Button::Left, x, y, kNone);
    }
    void doubleClick(float x, float y = 200) {
        input.pointerMove(x, y, kNone);
        click(x, y, clock += 1.0);
        // The second click comes 0.1 s later without advancing the clock, so a following click at
        // clock += 1.0 is still 0.9 s away.
        click(x, y, clock + 0.1);
    }
    double position() const { return axisPosition(plugin.value(1)); }
    double clock = 10.0;
};

TEST_F(FrequencyLinesTest, ADragIsOneGestureAndOneUndoStepWithinTheParametersRange) {
    build({zap()});
    sentEvents(plugin);
    const float line = xOf(1000.0);
    // Grabbed 5 units beside the line, then three moves, the last 50 units past the stage.
    drag(line + 5, {xOf(500.0), xOf(2000.0), kStage.right() + 50});
    EXPECT_EQ(plugin.value(1), 12000.0);  // the axis goes on to 20 kHz, the parameter not
    EXPECT_EQ(sentEvents(plugin),
              (std::vector<std::string>{"begin", "value", "value", "value", "end"}));
    EXPECT_EQ(plugin.history().undoCount(), 1u);
    EXPECT_EQ(lines->dragIndex(), -1);

    drag(xOf(12000.0), {xOf(700.0)});
    // Compared with a tolerance because 700 Hz passes through a float x and back; the values at
    // the limits are exact.
    EXPECT_NEAR(plugin.value(1), 700.0, 0.01);
    drag(xOf(700.0), {kStage.x - 30});
    EXPECT_EQ(plugin.value(1), 20.0);
    EXPECT_EQ(plugin.history().undoCount(), 3u);
}

TEST_F(FrequencyLinesTest, OnlyWithinSixUnitsDoesALineTakeThePressOrOfferItsMenu) {
    build({zap()});
    sentEvents(plugin);
    const float line = xOf(1000.0);
    // One unit outside the reach, so the drag must leave value, events and history untouched.
    drag(line + 7, {line + 100});
    EXPECT_EQ(plugin.value(1), 1000.0);
    EXPECT_TRUE(sentEvents(plugin).empty());
    EXPECT_EQ(plugin.history().undoCount(), 0u);

    input.buttonPress(Button::Right, line - 7, 200, 2.0, kNone);
    input.buttonRelease(Button::Right, line - 7, 200, kNone);
    EXPECT_EQ(view.menu(), nullptr);
    // Exactly 6 units still counts, while 7 above did not.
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
    // Stands on the same spot with the highest index, so it would win the tie below if hidden
    // lines could be picked.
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
    // Puts the second line at x 28, 4 units right of the first at 24.
    plugin.setValue(1, axisFrequency(4.0 / kStage.w));
    // At 25.5 the distances are 1.5 and 2.5, so the first line wins; at 26.5 they are swapped; at
    // 26 both are 2 and the later line wins.
    EXPECT_EQ(lines->lineAt(kStage.x + 1.5f), 0);
    EXPECT_EQ(lines->lineAt(kStage.x + 2.5f), 1);
    EXPECT_EQ(lines->lineAt(kStage.x + 2.0f), 1);

    // A mark is never picked; hover over it shows no parameter.
    build({mark});
    input.pointerMove(x, 200, kNone);
    EXPECT_EQ(lines->lineAt(x), -1);
    EXPECT_EQ(lines->parameter(), std::nullopt);
}

TEST_F(FrequencyLinesTest, AShiftDragMovesTheLineAtTheKnobsFineRatio) {
    build({zap()});
    const float line = xOf(1000.0);
    drag(line, {line + 60, line + 140});
    const double plain = position() - axisPosition(1000.0);
    EXPECT_NEAR(plain, 140.0 / kStage.w, 1e-6);

    // Puts the line back under the next drag's start. Setting a value this way adds no undo step,
    // so the count of 2 below is one per drag.
    plugin.setValue(1, 1000.0);
    sentEvents(plugin);
    drag(line, {line + 60, line + 140}, kShift);
    // The 140 units of pointer travel become 140 * 220 / 1400 = 22 units of line travel.
    EXPECT_NEAR(position() - axisPosition(1000.0), plain * 220.0 / 1400.0, 1e-6);
    EXPECT_EQ(sentEvents(plugin), (std::vector<std::string>{"begin", "value", "value", "end"}));
    EXPECT_EQ(plugin.history().undoCount(), 2u);
}

TEST_F(FrequencyLinesTest, EachWheelNotchOverTheLineStepsItAsAKnobIsStepped) {
    build({zap()});
    const kit::ParamInfo& info = lineParams()[1];
    const float line = xOf(1000.0);
    const double start = kit::toNormalised(info, 1000.0);
    struct Case {
        float at;
        std::vector<float> notches;  // one wheel event each
        Modifiers mods;
        // The net change over all notches: 0.02 for a plain notch and 0.004, a fifth of it, with
        // Shift.
        double moved;  // of the normalised range
    };
    // Each notch moves the line 18 units: later notches keep turning the
    // line while the pointer stays put.
    const Case cases[] = {{line + 5, {1}, kNone, 0.02},
                          {line - 5, {-2}, kNone, -0.04},
                          {line, {-1, -1, 1}, kNone, -0.02},
                          {line, {1}, kShift, 0.004},
                          {line + 7, {1}, kNone, 0.0}};  // beside the line: nothing
    for (const Case& c : cases) {
        plugin.setValue(1, 1000.0);
        sentEvents(plugin);
        const size_t steps = plugin.history().undoCount();
        // Each case needs this move, since scrolling alone would go on from the pointer place of
        // the case before.
        input.pointerMove(c.at, 200, c.mods);
        for (float n : c.notches) input.scroll(c.at, 200, n, c.mods);
        EXPECT_NEAR(kit::toNormalised(info, plugin.value(1)) - start, c.moved, 1e-9) << c.at;
        // Every notch is its own gesture and undo step, even where notches cancel: -1, -1, 1 nets
        // -0.02 but leaves three steps.
        const size_t moved = c.moved != 0.0 ? c.notches.size() : 0;
        std::vector<std::string> gestures;
        for (size_t i = 0; i < moved; ++i)
            for (const char* e : {"begin", "value", "end"}) gestures.push_back(e);
        EXPECT_EQ(sentEvents(plugin), gestures) << c.at;
        EXPECT_EQ(plugin.history().undoCount(), steps + moved) << c.at;
    }
    // Once the pointer moves, the wheel acts where it is.
    plugin.setValue(1, 1000.0);
    input.pointerMove(line + 5, 200, kNone);
    input.scroll(line + 5, 200, 1, kNone);
    input.pointerMove(line + 6, 200, kNone);
    // The first notch took the line about 18 units right, so the pointer at line + 6 is now some
    // 12 units from it. This notch does nothing, and the total stays at 0.02.
    input.scroll(line + 6, 200, 1, kNone);
    EXPECT_NEAR(kit::toNormalised(info, plugin.value(1)) - start, 0.02, 1e-9);
}

// A double click on the line types its value, ending as a knob's entry ends.
TEST_F(FrequencyLinesTest, ADoubleClickOnTheLineTypesItsValueAsOneGestureAndUndoStep) {
    struct Case {
        const char* name;
        std::function<void(FrequencyLinesTest&)> end;
        double result;
    };
    const Case cases[] = {
        {"enter", [](FrequencyLinesTest& t) { t.input.key(kEnter, kNone); }, 2500.0},
        {"tab", [](FrequencyLinesTest& t) { t.input.key('\t', kNone); }, 2500.0},
        {"escape", [](FrequencyLinesTest& t) { t.input.key(PUGL_KEY_ESCAPE, kNone); }, 1000.0},
        {"click elsewhere", [](FrequencyLinesTest& t) { t.click(500, 500, t.clock += 1.0); },
         2500.0},
    };
    for (const Case& c : cases) {
        build({zap()});
        plugin.setValue(1, 1000.0);
        // The history runs on through the cases, so steps are counted from here.
        const size_t steps = plugin.history().undoCount();
        doubleClick(xOf(1000.0) + 3, 100);  // the handle's corner
        ASSERT_EQ(view.editing(), lines) << c.name;
        EXPECT_EQ(view.entry().text, "1.00 kHz") << c.name;
        // Drops the events of setValue and of opening the entry, leaving those that ending it
        // sends.
        sentEvents(plugin);
        // Replaces the shown "1.00 kHz"; the comma is read as a decimal sign and k as thousand,
        // giving 2500.
        input.text("2,5k");
        c.end(*this);
        EXPECT_EQ(view.editing(), nullptr) << c.name;
        EXPECT_EQ(plugin.value(1), c.result) << c.name;
        // False only for Escape; added to the step count below as 0 or 1.
        const bool changed = c.result != 1000.0;
        EXPECT_EQ(sentEvents(plugin), oneGestureIf(changed)) << c.name;
        ASSERT_EQ(plugin.history().undoCount(), steps + changed) << c.name;
        if (changed) {
            input.key('z', {false, true});
            EXPECT_EQ(plugin.value(1), 1000.0) << c.name;
        }
    }

    // Beside the line a double click types nothing; text that is no number changes nothing.
    build({zap()});
    doubleClick(xOf(1000.0) + 7);
    EXPECT_EQ(view.editing(), nullptr);
    doubleClick(xOf(1000.0));
    input.text("zap");
    input.key(kEnter, kNone);
    EXPECT_EQ(plugin.value(1), 1000.0);
}

// A host whose parameter menus take entries of its own (it adds none here).
const clap_host* menuHost() {
    // Static, so that the captureless get_extension can hand out its address and the pointer stays
    // valid for as long as the plug-in keeps it.
    static const kit_clap_host_context_menu menu = {
        [](const clap_host*, const kit_clap_context_menu_target*,
           const kit_clap_context_menu_builder*) { return true; },
        nullptr, nullptr, nullptr};
    static const clap_host host = [] {
        clap_host h{};
        h.clap_version = CLAP_VERSION;
        h.name = "menu host";
        h.get_extension = [](const clap_host*, const char* id) -> const void* {
            // Compared by content, and null for any other extension.
            return std::string_view(id) == KIT_CLAP_EXT_CONTEXT_MENU ? &menu : nullptr;
        };
        return h;
    }();
    return &host;
}

// The help names the ways to set a line, and the host's menu entries only
// where the host has them.
TEST(FrequencyLinesHelp, NamesTheWheelTypingAndTheHostsEntriesWhereThereAreAny) {
    for (const bool hostMenu : {false, true}) {
        LinesPlugin plugin(hostMenu ? menuHost() : nullptr);
        const FrequencyLines lines(plugin, kStage, {});
        const std::string text = lines.help()->text;
        EXPECT_NE(text.find("wheel"), std::string::npos) << text;
        EXPECT_NE(text.find("type a value"), std::string::npos) << text;
        // Checked both ways: the words must be absent without the host's menu as well as present
        // with it.
        EXPECT_EQ(text.find("host's entries") != std::string::npos, hostMenu) << text;
    }
}

// The entry goes right of the label, or left of the line where buttons over
// the stage are in the way; a click inside it stays in the entry.
TEST_F(FrequencyLinesTest, TheEntryStandsBesideTheLabelUnlessButtonsAreInTheWay) {
    HeadlessVg headless;
    build({zap()});
    // Covers x 896 to 976. The line at 12 kHz falls at about 906, inside that span, while 1 kHz is
    // at about 563, far from it.
    lines->keepClear = {{kStage.right() - 80, kStage.y, 80, 30}};
    for (const double hz : {1000.0, 12000.0}) {
        plugin.setValue(1, hz);
        doubleClick(xOf(hz));
        ASSERT_EQ(view.editing(), lines) << hz;
        // A frame is drawn with the entry open before its box is read; keep this order, as the
        // click below is aimed at that box.
        headless.frame([&](NVGcontext* vg) { lines->draw(vg); });
        const Rect box = lines->entryBox();
        EXPECT_GE(box.w, 36.0f) << hz;
        if (hz == 1000.0)
            EXPECT_GT(box.x, xOf(hz) + 20) << hz;  // past "Zap"
        else                                       // left of the line, clear of the buttons
            EXPECT_TRUE(box.right() <= xOf(hz) && !box.overlaps(lines->keepClear[0])) << hz;
        click(box.x + 2, box.y + 2, clock += 1.0);
        EXPECT_EQ(view.editing(), lines) << hz;
        // Closes the entry without a change, so the next frequency starts with none open.
        input.key(PUGL_KEY_ESCAPE, kNone);
    }
}

}  // namespace
}  // namespace uitest
