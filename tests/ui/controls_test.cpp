// Knobs, key rows and fields driven through a View, drawn into a NanoVG
// context that measures text but paints nothing.
#include "headless_vg.h"
#include "test_plugin.h"

#include "kit/ui/toolkit/add_controls.h"
#include "kit/ui/toolkit/choice.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/field.h"

#include <clap/events.h>
#include <gtest/gtest.h>

#include <cmath>

namespace uitest {
namespace {

using namespace kit::ui;
using kit::ParamInfo;
using kit::ParamKind;

// The numeric values matter: they are the parameter ids, and the expected event strings spell them
// out. "begin 5" means kDir and "value 6 1" means kLong, so reordering the list breaks those
// comparisons.
enum : uint32_t { kLevel, kFreq, kPan, kGain, kHits, kDir, kLong, kWidth };

// The name doubles as key and help text. Choices are not covered, so a Choice parameter has to set
// them on the returned value.
kit::ParamInfo param(uint32_t id, std::string_view name, ParamKind kind, double min, double max,
                     double def, bool log = false) {
    ParamInfo p;
    p.id = id;
    p.key = name;
    p.name = name;
    p.kind = kind;
    p.min = min;
    p.max = max;
    p.defaultValue = def;
    p.logScale = log;
    p.help = name;
    return p;
}

std::span<const ParamInfo> controlParams() {
    static constexpr std::string_view dirs[] = {"Down", "Up"};
    // Both arrays are static because the returned span owns nothing: it must stay valid after the
    // call, for as long as a plugin uses it. Static storage also lets the lambda below read dirs
    // without a capture.
    static const ParamInfo params[] = {
        param(kLevel, "Level", ParamKind::Percent, 0, 100, 50),
        param(kFreq, "Frequency", ParamKind::Frequency, 20, 20000, 1000, true),
        param(kPan, "Pan", ParamKind::Pan, -100, 100, 0),
        param(kGain, "Gain", ParamKind::Decibels, -24, 24, 0),
        param(kHits, "Hits Only", ParamKind::Toggle, 0, 1, 0),
        [] {
            ParamInfo p = param(kDir, "Direction", ParamKind::Choice, 0, 1, 0);
            p.choices = dirs;
            return p;
        }(),
        param(kLong, "Keep the tail ringing", ParamKind::Toggle, 0, 1, 0),
        param(kWidth, "Width", ParamKind::Plain, 0.5, 4, 1),
    };
    return params;
}

// The least a plugin needs to hold parameter values, undo history and pending host events.
// buildView stays empty because the tests add their widgets to their own View.
struct ControlPlugin : kit::Plugin {
    ControlPlugin() : kit::Plugin(nullptr, testDescriptor(), controlParams()) {}
    void prepare(double) override {}
    void processBlock(kit::ProcessBlock&) override {}
    kit::Size defaultEditorSize() const override { return {1000, 600}; }
    void buildView(kit::ui::View&) override {}
};

// What the host would receive from the editor, in order: "begin 0", "value 0 25", "end 0".
std::vector<std::string> hostEvents(kit::Plugin& plugin) {
    // Flushing also empties the plugin's queue. Tests therefore call this and drop the result
    // after a setValue, so that the next call returns just the events of the action under test.
    std::vector<std::string> out;
    clap_output_events events = {
        &out, [](const clap_output_events* self, const clap_event_header* e) {
            // A lambda without captures is needed to convert to the C function pointer, so the log
            // is reached through ctx, which holds the address of out.
            auto& log = *static_cast<std::vector<std::string>*>(self->ctx);
            if (e->type == CLAP_EVENT_PARAM_VALUE) {
                const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
                char text[64];
                // %g keeps six significant digits, so a value a rounding error away from 90 still
                // prints as "90" and the strings can be compared exactly.
                std::snprintf(text, sizeof text, "value %u %g", v->param_id, v->value);
                log.push_back(text);
            } else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                       e->type == CLAP_EVENT_PARAM_GESTURE_END) {
                const auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
                log.push_back((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") +
                              std::to_string(g->param_id));
            }
            // True tells the plugin that the event was taken. Event types not handled above are
            // accepted too, but leave no entry in the log.
            return true;
        }};
    plugin.flushToHost(&events);
    return out;
}

// The tolerance absorbs float rounding, yet is smaller than one 8-bit colour step (1/255, about
// 0.0039), so neighbouring shades still count as different.
bool same(NVGcolor a, NVGcolor b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f &&
           std::fabs(a.b - b.b) < 1e-3f && std::fabs(a.a - b.a) < 1e-3f;
}

// The plugin is declared before the view, so it is destroyed after it: the widgets in the view are
// built on a reference to the plugin.
struct ControlsTest : ::testing::Test {
    ControlPlugin plugin;
    View view;
    HeadlessVg vg;

    ControlsTest() {
        setCurrentPalette(kit::findPalette("tone"));
        view.reset({1000, 600});
    }
    // The palette is shared by the whole program, so it is put back here to keep it from reaching
    // later tests.
    ~ControlsTest() override { setCurrentPalette(nullptr); }

    // With the default rect the 48-unit dial is centred at (160, 124), the point the tests press,
    // and the value box starts at y 152.
    Knob* knob(uint32_t id, Rect r = {100, 100, 120, 91}) { return addKnob(view, plugin, id, r); }
    // The linear position of the value between min and max, 0 to 1: Gain at 12 dB gives (12 + 24)
    // / 48 = 0.75. It ignores logScale, so for kFreq it is not the dial's position. The id must be
    // one from controlParams().
    double range(uint32_t id) const {
        const ParamInfo* p = plugin.params().find(id);
        return (plugin.value(id) - p->min) / (p->max - p->min);
    }
    // Press on the dial, move up by each step in turn, release: as the Window does it.
    void dragUp(Point from, std::initializer_list<float> steps, bool fine = false) {
        // The begin and finish calls bracket the whole drag, so all its moves become one undo
        // step. The steps are relative: from is a local copy that moves along, and a negative step
        // goes down.
        plugin.beginChange();
        view.press(from, fine, false);
        for (float dy : steps) {
            from.y -= dy;
            view.pointerMove(from, fine);
        }
        view.release();
        plugin.finishChange();
    }
    void draw(Widget* w) {
        vg.frame([&](NVGcontext* ctx) { w->draw(ctx); });
    }
    std::vector<Mark> strokesIn(NVGcolor colour) const {
        std::vector<Mark> out;
        for (const Mark& m : vg.strokes)
            if (same(m.colour, colour)) out.push_back(m);
        return out;
    }
};

TEST_F(ControlsTest, DragCoversTheRangeIn220UnitsOr1400FineAndForgetsTravelPastTheEnd) {
    knob(kLevel);
    const Point dial = {160, 124};
    plugin.setValue(kLevel, 0);
    hostEvents(plugin);
    // Traced in 220ths of the range: 110 gives 0.5, another 110 gives 1.0, 40 more stay at 1.0,
    // and 22 back down give 0.9. If the surplus were remembered, the knob would still sit at the
    // top.
    dragUp(dial, {110, 110, 40, -22});  // 220 up reaches the top; 40 more are lost
    EXPECT_NEAR(range(kLevel), 0.9, 1e-9);
    const std::vector<std::string> events = hostEvents(plugin);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "begin 0");
    EXPECT_EQ(events.back(), "end 0");
    // Everything between begin and end must be a value of parameter 0; rfind with position 0 tests
    // for a prefix.
    for (size_t i = 1; i + 1 < events.size(); ++i) EXPECT_EQ(events[i].rfind("value 0 ", 0), 0u);
    EXPECT_EQ(events[events.size() - 2], "value 0 90");
    EXPECT_EQ(plugin.history().undoCount(), 1u);  // one undo step for the gesture

    plugin.setValue(kLevel, 0);
    dragUp(dial, {220}, true);
    EXPECT_NEAR(range(kLevel), 220.0 / 1400.0, 1e-9);

    // Stepped: a Choice-kind value dragged lands on whole numbers.
    knob(kDir, {400, 100, 120, 91});
    // 150 of 220 units is about 0.68 of the range 0 to 1, which rounds to 1.
    dragUp({460, 124}, {150});
    EXPECT_EQ(plugin.value(kDir), 1.0);
}

TEST_F(ControlsTest, WheelNotchesAreWholeGesturesOf2PercentOrFine04AndStopAtTheEnds) {
    knob(kLevel);
    hostEvents(plugin);
    // A notch is 2 % of the range, or 0.4 % when fine. 99 + 2 is cut to 100, and 0.2 - 0.4 is cut
    // to 0.
    const struct {
        double start;
        float notches;
        bool fine;
        double expected;
    } cases[] = {{50, 1, false, 52},  {50, 1, true, 50.4},  {50, -2, false, 46},
                 {99, 1, false, 100}, {100, 3, false, 100}, {0.2, -1, true, 0}};
    for (const auto& c : cases) {
        plugin.setValue(kLevel, c.start);
        view.scroll({160, 124}, c.notches, c.fine);
        EXPECT_NEAR(plugin.value(kLevel), c.expected, 1e-9) << c.start << " " << c.notches;
    }
    plugin.setValue(kLevel, 50);
    hostEvents(plugin);
    view.scroll({160, 124}, 1, false);
    EXPECT_EQ(hostEvents(plugin), (std::vector<std::string>{"begin 0", "value 0 52", "end 0"}));
}

TEST_F(ControlsTest, DoubleClickOnTheDialResetsWhileOnTheValueBoxItStartsTyping) {
    Knob* k = knob(kFreq);
    plugin.setValue(kFreq, 300);
    hostEvents(plugin);
    view.press({160, 124}, false, true);
    view.release();
    EXPECT_EQ(plugin.value(kFreq), 1000.0);
    EXPECT_EQ(hostEvents(plugin), (std::vector<std::string>{"begin 1", "value 1 1000", "end 1"}));

    // The value box gets its measured width during drawing, so draw before asking for its rect.
    draw(k);
    const Rect box = k->valueBox();
    EXPECT_EQ(box.y, 100 + 48 + 4);
    // Away from the default of 1000 again, so that a reset by the second double click would show.
    plugin.setValue(kFreq, 300);
    view.press({box.x + box.w / 2, box.y + 10}, false, true);
    EXPECT_EQ(view.editing(), k);
    EXPECT_EQ(view.entry().text, "300 Hz");
    EXPECT_EQ(plugin.value(kFreq), 300.0);
}

TEST_F(ControlsTest, TypedValuesAreReadInTheParametersUnitsAndNonsenseChangesNothing) {
    Knob* k = knob(kFreq);
    draw(k);
    const Rect box = k->valueBox();
    const Point inBox = {box.x + 4, box.y + 4};
    const struct {
        const char* typed;
        double expected;
    } cases[] = {{"2.5k", 2500}, {"440", 440}, {"abc", 440}, {"", 440}, {"1,2k", 1200}};
    // The cases run in order on one parameter: "abc" and the empty text expect 440 because the
    // case before them left it there.
    for (const auto& c : cases) {
        view.press(inBox, false, true);
        ASSERT_EQ(view.editing(), k);
        // The entry opens with the current value as its text. Typing replaces it, but an empty
        // string types nothing, so Backspace has to clear it first.
        if (!*c.typed) view.keyCommand(KeyCommand::Backspace);
        view.textInput(c.typed);
        hostEvents(plugin);
        view.keyCommand(KeyCommand::Enter);
        EXPECT_NEAR(plugin.value(kFreq), c.expected, 1e-6) << c.typed;
        // Picks the two rejected inputs. "440" itself is left out, as it really changes the value
        // from 2500.
        if (c.expected == 440 && std::string(c.typed) != "440") {
            EXPECT_TRUE(hostEvents(plugin).empty()) << c.typed;
        }
    }
}

TEST_F(ControlsTest, ValueArcsStartAtTheLowEndOrAtTheCentreOfTwoSidedRanges) {
    const NVGcolor accent = role(Role::Accent);
    // No arc is drawn at the point where it would start: the minimum of Level, or zero for Pan and
    // Gain. Width runs from 0.5 to 4 without crossing zero, so it is one-sided and 1 already shows
    // an arc.
    struct Case {
        uint32_t id;
        double value;
        bool twoSided;
        int arcs;
    } cases[] = {{kLevel, 75, false, 1}, {kLevel, 0, false, 0}, {kPan, 0, true, 0},
                 {kPan, 50, true, 1},    {kGain, 0, true, 0},   {kGain, 12, true, 1},
                 {kWidth, 1, false, 1}};
    for (const Case& c : cases) {
        Knob* k = knob(c.id);
        plugin.setValue(c.id, c.value);
        draw(k);
        EXPECT_EQ(k->twoSided(), c.twoSided) << c.id;
        const std::vector<Mark> arcs = strokesIn(accent);
        ASSERT_EQ(int(arcs.size()), c.arcs) << c.id << " at " << c.value;
        if (arcs.empty()) continue;
        // 3/4 of the way up: a one-sided arc passes the dial's left edge, a
        // two-sided one starts at the top centre and stays right of it.
        const float cx = 160, left = cx - 24;
        // Level, Pan and Gain reach 0.75 in their last cases and are checked; Width at 1 is about
        // 0.14 of its range and is skipped.
        if (c.value > 0 && range(c.id) > 0.5) {
            if (c.twoSided)
                EXPECT_GT(arcs[0].minX, cx - 3) << c.id;
            else
                EXPECT_LT(arcs[0].minX, left + 1) << c.id;
        }
    }
    // A hovered knob lights its arc in the bright accent.
    Knob* k = knob(kLevel);
    plugin.setValue(kLevel, 75);
    view.pointerMove({160, 124}, false);
    // The knobs from the loop lie at the same place, so this also needs the one added last to take
    // the pointer.
    ASSERT_TRUE(k->hovered);
    draw(k);
    EXPECT_EQ(strokesIn(role(Role::AccentBright)).size(), 1u);
}

TEST_F(ControlsTest, ValueBoxFitsTheWidestOfMinMaxAndDefaultWithinTheKnob) {
    Knob* k = knob(kFreq);
    EXPECT_EQ(k->valueBoxWidth, 36.0f);  // before the first draw
    float widths[3];
    // Minimum, default and maximum in turn: the width must not follow the current value, or the
    // box would jump during a drag.
    for (int i = 0; const double v : {20.0, 1000.0, 20000.0}) {
        plugin.setValue(kFreq, v);
        draw(k);
        widths[i++] = k->valueBoxWidth;
    }
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[1], widths[2]);
    const float widest = textWidth(vg.vg, "20.00 kHz", "mono", 12);
    EXPECT_FLOAT_EQ(widths[0], widest + 16);
    // The stored width stays unrounded, while the rect handed out is rounded to whole units.
    EXPECT_EQ(k->valueBox().w, std::round(widths[0]));
    EXPECT_EQ(k->shownLabel, "Frequency");

    // The normal variant's box sits under its larger dial.
    Knob* big = view.add(std::make_unique<Knob>(plugin, kFreq, Rect{300, 100, 160, 123}, false));
    EXPECT_EQ(big->geometry().height, 123);
    EXPECT_EQ(big->valueBox().y, 100 + 80 + 4);
    big->label = "Cutoff";
    draw(big);
    EXPECT_EQ(big->shownLabel, "Cutoff");

    Knob* slim = knob(kFreq, {400, 100, 40, 91});
    draw(slim);
    // Text plus padding would need more, so the box is held to the knob's own width.
    EXPECT_EQ(slim->valueBoxWidth, 40.0f);
}

TEST_F(ControlsTest, KeyRowsLayOutWideNarrowOrEqualKeys) {
    auto* choice = view.add(std::make_unique<Choice>(plugin, kDir, Rect{10, 10, 560, 32}));
    draw(choice);
    ASSERT_EQ(choice->cells.size(), 2u);
    EXPECT_FALSE(choice->narrow);
    const Rect a = choice->cells[0], b = choice->cells[1];
    EXPECT_EQ(a.x, 10);
    EXPECT_FLOAT_EQ(b.x, a.x + a.w + 8);
    EXPECT_FLOAT_EQ(b.x + b.w, 570);  // the row is filled
    EXPECT_GT(a.w, b.w);              // "Down" is wider than "Up"
    // The spare room is shared equally on top of the label widths, so the keys differ by exactly
    // as much as their labels.
    EXPECT_FLOAT_EQ(a.w - b.w, labelWidth(vg.vg, "Down") - labelWidth(vg.vg, "Up"));

    // Too little room for lamp and label side by side: lamp above label.
    const float tw = labelWidth(vg.vg, "Keep the tail ringing");
    auto* narrow = view.add(std::make_unique<Toggle>(plugin, kLong, Rect{10, 60, tw + 20, 40}));
    draw(narrow);
    EXPECT_TRUE(narrow->narrow);
    EXPECT_FLOAT_EQ(narrow->cells[0].w, tw + 20);
    // Not even that fits: the keys share the width equally.
    auto* tight = view.add(std::make_unique<Toggles>(
        plugin, Rect{10, 110, 100, 40}, std::vector<ToggleEntry>{{kLong, ""}, {kHits, "X"}}));
    draw(tight);
    EXPECT_TRUE(tight->narrow);
    // One gap of 8 leaves (100 - 8) / 2 = 46 for a key, and the second starts at 10 + 46 + 8 = 64.
    EXPECT_FLOAT_EQ(tight->cells[0].w, 46);
    EXPECT_FLOAT_EQ(tight->cells[1].x, 64);
}

TEST_F(ControlsTest, GapsBetweenKeysSplitForHoverButClicksActOnlyInsideAKey) {
    auto* row = view.add(std::make_unique<Toggles>(
        plugin, Rect{0, 0, 208, 32}, std::vector<ToggleEntry>{{kHits, ""}, {kLong, "Tail"}}));
    // Before any draw the keys are equal: 0..100 and 108..208.
    EXPECT_EQ(row->hitIndex(103.9f), 0u);
    // The gap from 100 to 108 splits at its middle, 104. Positions past the row's end belong to
    // the last key.
    EXPECT_EQ(row->hitIndex(104.1f), 1u);
    EXPECT_EQ(row->hitIndex(500), 1u);
    view.pointerMove({103, 10}, false);
    EXPECT_EQ(row->help()->title, "Hits Only");
    EXPECT_EQ(view.parameterAt({103, 10}), kHits);
    view.pointerMove({105, 10}, false);
    EXPECT_EQ(row->help()->title, "Keep the tail ringing");
    EXPECT_EQ(view.parameterAt({105, 10}), kLong);

    draw(row);
    // Drawing has resized the keys to their labels, so the point is taken from the cells: 2 units
    // into the 8-unit gap.
    const float gap = row->cells[0].x + row->cells[0].w + 2;
    hostEvents(plugin);
    view.press({gap, 10}, false, false);
    view.release();
    EXPECT_TRUE(hostEvents(plugin).empty());
    view.press({row->cells[1].x + 2, 10}, false, false);
    view.release();
    EXPECT_EQ(plugin.value(kLong), 1.0);
    EXPECT_EQ(plugin.value(kHits), 0.0);
    EXPECT_EQ(hostEvents(plugin), (std::vector<std::string>{"begin 6", "value 6 1", "end 6"}));
    view.press({row->cells[1].x + 2, 10}, false, false);
    // Checked before any release: a toggle acts on the press.
    EXPECT_EQ(plugin.value(kLong), 0.0);
}

TEST_F(ControlsTest, ChoiceLightsTheStoredKeyAndSelectsAnotherAsOneGesture) {
    auto* choice = view.add(std::make_unique<Choice>(plugin, kDir, Rect{0, 0, 300, 32}));
    ASSERT_EQ(choice->items.size(), 2u);
    EXPECT_EQ(choice->items[1].label, "Up");
    plugin.setValue(kDir, 1);
    EXPECT_FALSE(choice->isOn(0));
    EXPECT_TRUE(choice->isOn(1));
    EXPECT_TRUE(choice->highlighted(1));
    draw(choice);
    // Key 1's face is the highlighted one; its lamp is lit (accent), key 0's dim.
    int lit = 0, dim = 0;
    // Lamps are told apart by fill colour alone, so exactly one fill may use each of the two
    // accents.
    for (const Mark& m : vg.fills) {
        lit += same(m.colour, role(Role::Accent));
        dim += same(m.colour, role(Role::AccentDim));
    }
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(dim, 1);
    hostEvents(plugin);
    view.press({choice->cells[0].x + 5, 10}, false, false);
    view.release();
    EXPECT_EQ(plugin.value(kDir), 0.0);
    EXPECT_EQ(hostEvents(plugin), (std::vector<std::string>{"begin 5", "value 5 0", "end 5"}));
}

TEST_F(ControlsTest, FieldsFrameTheirContentAndTakeNoPointer) {
    auto* field = view.add(std::make_unique<Field>(Rect{16, 400, 240, 184}, "Hits", 3));
    EXPECT_EQ(field->number, "03");
    // Numbers are padded to two digits, but longer ones are not cut.
    EXPECT_EQ(Field({}, "", 1234).number, "1234");
    const Rect c = field->contentRect();
    // The frame takes 8 units left, right and below, and 26 above for the heading: 400 + 26 = 426
    // and 184 - 26 - 8 = 150.
    EXPECT_EQ((std::vector<float>{c.x, c.y, c.w, c.h}), (std::vector<float>{24, 426, 224, 150}));
    EXPECT_EQ(view.widgetAt({50, 450}), nullptr);
    EXPECT_FALSE(field->help());
}

TEST_F(ControlsTest, ToggleKnobPutsTheToggleOnTopAndTheKnobAtTheBottom) {
    const ToggleKnob pair = addToggleKnob(view, plugin, kLevel, kHits, {24, 426, 224, 150});
    ASSERT_EQ(view.widgets().size(), 2u);
    EXPECT_EQ(view.widgets()[0].get(), pair.toggle);
    EXPECT_EQ(view.widgets()[1].get(), pair.knob);
    const Rect t = pair.toggle->bounds, k = pair.knob->bounds;
    EXPECT_EQ((std::vector<float>{t.x, t.y, t.w, t.h}), (std::vector<float>{24, 426, 224, 32}));
    // The knob keeps its height of 91 and is aligned to the bottom edge: 426 + 150 - 91 = 485,
    // which leaves 27 units below the toggle.
    EXPECT_EQ((std::vector<float>{k.x, k.y, k.w, k.h}), (std::vector<float>{24, 485, 224, 91}));
    EXPECT_TRUE(pair.knob->compact);
    EXPECT_EQ(pair.toggle->items[0].label, "Hits Only");
    EXPECT_EQ(pair.knob->help()->title, "Level");
    EXPECT_EQ(view.parameterAt({30, 500}), kLevel);
}

}  // namespace
}  // namespace uitest
