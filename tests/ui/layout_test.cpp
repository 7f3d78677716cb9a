// Dorv's editor layout: where buildView puts the fields and controls at the
// default, the smallest and a wide editor size.
#include "kit/ui/toolkit/choice.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/field.h"
#include "kit/ui/stage/frequency_lines.h"
#include "kit/ui/toolkit/knob.h"
#include "kit/ui/stage/stage_controls.h"
#include "kit/ui/toolkit/toggle.h"
#include "kit/ui/toolkit/view.h"
#include "vrm/dorv.h"

#include "headless_vg.h"

#include <gtest/gtest.h>

#include <cmath>

#include <sstream>

namespace uitest {
namespace {

using namespace kit::ui;

// The panels' widgets in order, one line each: kind, bound parameter, rectangle.
// The stage's own widgets (added between the first two fields) are left out.
std::vector<std::string> describe(const View& view) {
    std::vector<std::string> out;
    for (const auto& w : view.widgets()) {
        std::ostringstream line;
        // The first cast that matches names the kind, and a widget that matches none is skipped. A
        // knob that is not compact gets the word normal, so the expected lines, which lack it,
        // also check that each knob is compact.
        if (auto* f = dynamic_cast<const Field*>(w.get()))
            line << "Field " << f->number << " " << f->title;
        else if (dynamic_cast<const Choice*>(w.get()))
            line << "Choice " << *w->parameter();
        else if (dynamic_cast<const Toggle*>(w.get()))
            line << "Toggle " << *w->parameter();
        else if (auto* k = dynamic_cast<const Knob*>(w.get()))
            line << "Knob " << *w->parameter() << (k->compact ? "" : " normal");
        else
            continue;
        const Rect& r = w->bounds;
        line << " {" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
        out.push_back(line.str());
    }
    return out;
}

TEST(DorvLayout, PanelsFollowTheEditorSize) {
    vrm::Dorv dorv(nullptr);
    View view;
    // The lower row keeps its height of 184 and the first field takes what is left: 600 - 64 - 184
    // - 2 x 16 = 320, or 240 at 520 high. In that row extra width goes to the second field alone:
    // 576 + 400 = 976 at 1400 wide, where its two knobs share the 960 inside, less a gap of 8, as
    // 476 each.
    const struct {
        Size size;
        std::vector<std::string> expected;
    } cases[] = {
        {{1000, 600},
         {"Field 01 Spectrum {16, 64, 968, 320}", "Field 02 Zap {16, 400, 576, 184}",
          "Choice 3 {24, 426, 560, 32}", "Knob 0 {24, 485, 276, 91}", "Knob 2 {308, 485, 276, 91}",
          "Field 03 Hits {608, 400, 240, 184}", "Toggle 4 {616, 426, 224, 32}",
          "Knob 5 {616, 485, 224, 91}", "Field 04 Output {864, 400, 120, 184}",
          "Toggle 7 {872, 426, 104, 32}", "Knob 6 {872, 485, 104, 91}"}},
        {{1000, 520},
         {"Field 01 Spectrum {16, 64, 968, 240}", "Field 02 Zap {16, 320, 576, 184}",
          "Choice 3 {24, 346, 560, 32}", "Knob 0 {24, 405, 276, 91}", "Knob 2 {308, 405, 276, 91}",
          "Field 03 Hits {608, 320, 240, 184}", "Toggle 4 {616, 346, 224, 32}",
          "Knob 5 {616, 405, 224, 91}", "Field 04 Output {864, 320, 120, 184}",
          "Toggle 7 {872, 346, 104, 32}", "Knob 6 {872, 405, 104, 91}"}},
        {{1400, 600},
         {"Field 01 Spectrum {16, 64, 1368, 320}", "Field 02 Zap {16, 400, 976, 184}",
          "Choice 3 {24, 426, 960, 32}", "Knob 0 {24, 485, 476, 91}", "Knob 2 {508, 485, 476, 91}",
          "Field 03 Hits {1008, 400, 240, 184}", "Toggle 4 {1016, 426, 224, 32}",
          "Knob 5 {1016, 485, 224, 91}", "Field 04 Output {1264, 400, 120, 184}",
          "Toggle 7 {1272, 426, 104, 32}", "Knob 6 {1272, 485, 104, 91}"}},
    };
    for (const auto& c : cases) {
        // One view serves all the cases, so a widget left from the size before would show up here
        // as an extra line.
        view.reset(c.size);
        dorv.buildView(view);
        EXPECT_EQ(describe(view), c.expected) << c.size.width << "x" << c.size.height;
    }
    // A rebuild leaves one set of widgets.
    const size_t count = view.widgets().size();
    // The count comes from the last case, 1400 wide, so the narrower view must also hold as many
    // widgets.
    view.reset({1000, 600});
    dorv.buildView(view);
    EXPECT_EQ(view.widgets().size(), count);
}

TEST(DorvLayout, KnobsAndKeysShowTheParameterNames) {
    vrm::Dorv dorv(nullptr);
    View view;
    view.reset({1000, 600});
    dorv.buildView(view);
    std::vector<std::string> names;
    for (const auto& w : view.widgets()) {
        // A knob's own label wins, and the parameter's name stands in when the label is empty.
        // Names are gathered in widget order, so the expected list fixes that order too.
        if (auto* k = dynamic_cast<const Knob*>(w.get()))
            names.push_back(k->label.empty() ? std::string(k->info->name) : k->label);
        if (auto* r = dynamic_cast<const KeyRow*>(w.get()))
            for (const KeyItem& item : r->items) names.push_back(item.label);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Down", "Up", "Amount", "Pinch", "Hits Only",
                                               "Sensitivity", "Delta", "Mix"}));
}

// The comparisons are strict, so shapes that only touch do not overlap: a mark whose maxX is 100
// is clear of a rectangle that starts at x = 100.
bool overlap(const Mark& m, Rect r) {
    return m.minX < r.right() && r.x < m.maxX && m.minY < r.bottom() && r.y < m.maxY;
}

// The Zap line's handle and label, at every Frequency from 20 Hz to 12 kHz,
// lie inside the stage, beside the line and clear of the stage's buttons and
// of the delay scale written in its corner.
TEST(DorvLayout, TheZapHandleAndLabelStayInSightAtEveryFrequency) {
    vrm::Dorv dorv(nullptr);
    View view;
    HeadlessVg headless;
    for (const Size size : {Size{1000, 600}, Size{1400, 600}}) {
        view.reset(size);
        dorv.buildView(view);
        // Looked up again after each rebuild, since the pointers are to the view's current
        // widgets.
        FrequencyLines* lines = nullptr;
        const StageControls* controls = nullptr;
        for (const auto& w : view.widgets()) {
            if (auto* l = dynamic_cast<FrequencyLines*>(w.get())) lines = l;
            if (auto* c = dynamic_cast<const StageControls*>(w.get())) controls = c;
        }
        ASSERT_TRUE(lines && controls);
        const Rect stage = lines->bounds, buttons = controls->plate();
        const Rect scale = {stage.x + 4, stage.y + 4,
                            textWidth(headless.vg, "1000 ms", "mono", 9.0f), 9.0f};
        for (int i = 0; i <= 60; ++i) {
            // Equal ratios rather than equal steps: i = 0 gives 20 Hz, i = 30 about 490 Hz and i =
            // 60 gives 20 x 600 = 12000 Hz.
            const double hz = 20.0 * std::pow(600.0, i / 60.0);
            SCOPED_TRACE(testing::Message() << size.width << " wide, " << hz << " Hz");
            // The view is not rebuilt between frequencies, so the line has to take the new value
            // when it draws.
            dorv.setValue(vrm::kFrequency, hz);
            headless.frame([&](NVGcontext* vg) { lines->draw(vg); });
            // The stage spans 20 Hz to 20 kHz on a log scale, a ratio of 1000: 200 Hz lies a third
            // of the way across, 12 kHz about 0.93 of it.
            const float x = stage.x + float(std::log(hz / 20.0) / std::log(1000.0)) * stage.w;
            ASSERT_EQ(headless.texts.size(), 1u);  // "Zap"
            const Mark label = headless.texts[0];
            // The handle is recognised by its width, as the first fill narrower than 8 units. The
            // assertion below stops the test before a missing one is dereferenced.
            const auto handle = std::find_if(headless.fills.begin(), headless.fills.end(),
                                             [](const Mark& m) { return m.maxX - m.minX < 8; });
            ASSERT_NE(handle, headless.fills.end());
            for (const Mark& m : {label, *handle})
                EXPECT_FALSE(overlap(m, buttons) || overlap(m, scale));
            EXPECT_TRUE(label.maxX <= stage.right() && label.maxY <= stage.bottom());
            EXPECT_NEAR((handle->minX + handle->maxX) / 2, x, 1.0f);
            // The tolerance lets the label begin from 2 to 6 units right of the line.
            EXPECT_NEAR(label.minX, x + 4, 2.0f);
        }
    }
}

}  // namespace
}  // namespace uitest
