// Dorv's whole editor, as its window builds it, at every size from the
// smallest to 3000 by 2000 and at every zoom: the panels do not overlap one
// another or the header, every control lies inside its panel, and no two
// controls overlap.
#include <gtest/gtest.h>
#include "support/scratch.h"

#include "kit/ui/toolkit/field.h"
#include "kit/ui/chrome/header.h"
#include "kit/ui/chrome/preset_bar.h"
#include "kit/ui/chrome/preset_browser.h"
#include "kit/ui/window/window.h"
#include "vrm/dorv.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace uitest {
namespace {

using namespace kit::ui;

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

std::string text(const Rect& r) {
    std::ostringstream out;
    out << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return out.str();
}

// Every broken rule of the view's layout, one line each.
std::vector<std::string> layoutFaults(const View& view) {
    const Rect all = {0, 0, view.size().width, view.size().height};
    const Widget* header = nullptr;
    std::vector<const Field*> panels;
    std::vector<const Widget*> rest;
    std::vector<std::string> faults;
    for (const auto& w : view.widgets()) {
        if (!inside(w->bounds, all)) faults.push_back("outside the view: " + text(w->bounds));
        if (dynamic_cast<const Header*>(w.get()))
            header = w.get();
        else if (auto* field = dynamic_cast<const Field*>(w.get()))
            panels.push_back(field);
        else if (!dynamic_cast<const PresetBrowser*>(w.get()))  // opens above everything
            rest.push_back(w.get());
    }
    if (!header) return {"no header"};
    for (size_t i = 0; i < panels.size(); ++i) {
        if (overlap(panels[i]->bounds, header->bounds))
            faults.push_back("panel " + panels[i]->title + " under the header");
        for (size_t j = i + 1; j < panels.size(); ++j)
            if (overlap(panels[i]->bounds, panels[j]->bounds))
                faults.push_back("panels " + panels[i]->title + " and " + panels[j]->title);
    }
    // The preset bar sits in the header; everything else in one panel's content.
    std::vector<const Field*> home(rest.size(), nullptr);
    for (size_t i = 0; i < rest.size(); ++i) {
        const Rect& r = rest[i]->bounds;
        if (dynamic_cast<const PresetBar*>(rest[i])) {
            if (!inside(r, header->bounds)) faults.push_back("preset bar outside the header");
            continue;
        }
        for (const Field* panel : panels)
            if (inside(r, panel->contentRect())) home[i] = panel;
        if (!home[i]) faults.push_back("in no panel: " + text(r));
    }
    // The stage's layers cover one another on purpose; the controls must not.
    for (size_t i = 0; i < rest.size(); ++i)
        for (size_t j = i + 1; j < rest.size(); ++j)
            if (rest[i]->parameter() && rest[j]->parameter() &&
                overlap(rest[i]->bounds, rest[j]->bounds))
                faults.push_back("controls " + text(rest[i]->bounds) + " and " +
                                 text(rest[j]->bounds));
    return faults;
}

TEST(DorvLayoutSizes, NothingOverlapsAndEveryControlStaysInItsPanel) {
    const testsupport::Env presets("KIT_PRESETS",
                                   testsupport::scratchFolder("dorv-layout", "presets").string());
    auto dorv = std::make_unique<vrm::Dorv>(nullptr);
    const kit::Size minimum = dorv->minimumEditorSize();
    int checked = 0;
    // The header's four steps and the ends of the range a state text may set.
    for (const double zoom : {0.5, 0.75, 1.0, 1.5, 2.0, 3.0}) {
        Window window(*dorv, zoom);
        // The window draws a zoom the screen cannot hold at the largest that fits.
        const double scale = window.scale();
        const auto pixels = [scale](float units) { return uint32_t(std::lround(units * scale)); };
        // Every 25 units across, every 20 down, and the last size itself.
        for (float width = minimum.width; width <= 3000; width = std::min(width + 25, 3000.0f)) {
            for (float height = minimum.height; height <= 2000;
                 height = std::min(height + 20, 2000.0f)) {
                uint32_t w = pixels(width), h = pixels(height);
                window.adjustSize(&w, &h);  // no larger than the screen
                ASSERT_TRUE(window.setSize(w, h));
                for (const std::string& fault : layoutFaults(window.view()))
                    ADD_FAILURE() << "zoom " << zoom << ", " << window.view().size().width << "x"
                                  << window.view().size().height << ": " << fault;
                ++checked;
                if (height == 2000) break;
            }
            if (width == 3000) break;
        }
    }
    EXPECT_GT(checked, 6 * 80 * 70);
}

}  // namespace
}  // namespace uitest
