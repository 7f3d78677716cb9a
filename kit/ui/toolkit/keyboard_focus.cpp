/*
 * Keeps the keyboard focus as a widget pointer and a stop index, and rebuilds the list of stops
 * from the View whenever it is needed. Widgets may therefore come, go or change their stops
 * between calls; current checks the remembered pair against the View each time.
 */
#include "kit/ui/toolkit/keyboard_focus.h"

#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/view.h"

#include <nanovg.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::ui {
namespace {

// Stops whose centres lie within one band share a row.
constexpr float kRowBand = 16.0f;

std::vector<Focused> stopsOf(const View& view) {
    std::vector<Focused> stops;
    for (const auto& w : view.widgets()) {
        if (!w->interactive()) continue;
        const std::vector<FocusStop> own = w->focusStops();
        for (size_t i = 0; i < own.size(); ++i) stops.push_back({w.get(), i, own[i]});
    }
    auto row = [](const Focused& f) {
        // Bands are fixed slices of 16 units: centres at 40 and 47 share band 2, while 48 starts
        // band 3.
        return std::floor((f.stop.area.y + f.stop.area.h / 2) / kRowBand);
    };
    // The stable sort keeps stops with the same band and x in widget order, so Tab order does not
    // vary.
    std::stable_sort(stops.begin(), stops.end(), [&](const Focused& a, const Focused& b) {
        return row(a) != row(b) ? row(a) < row(b) : a.stop.area.x < b.stop.area.x;
    });
    return stops;
}

}  // namespace

bool KeyboardFocus::move(const View& view, int direction) {
    const std::vector<Focused> stops = stopsOf(view);
    if (stops.empty()) return false;
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const Focused& f) {
        return f.widget == widget_ && f.index == index_;
    });
    const long n = long(stops.size());
    long next = direction > 0 ? 0 : n - 1;
    // Adding n before the remainder keeps a step back from the first stop positive: with 3 stops,
    // (0 - 1 + 3) % 3 = 2, the last. If the remembered stop is gone, the first or last chosen
    // above stands.
    if (at != stops.end()) next = ((at - stops.begin()) + (direction > 0 ? 1 : -1) + n) % n;
    widget_ = stops[size_t(next)].widget;
    index_ = stops[size_t(next)].index;
    return true;
}

// The stored pointer is only compared, never followed, so a widget that has left the View simply
// yields no focus.
std::optional<Focused> KeyboardFocus::current(const View& view) const {
    if (!widget_) return std::nullopt;
    for (const auto& w : view.widgets()) {
        if (w.get() != widget_) continue;
        // The pair is kept, so the focus shows again if the widget becomes interactive later.
        if (!w->interactive()) return std::nullopt;
        const std::vector<FocusStop> own = w->focusStops();
        if (index_ >= own.size()) return std::nullopt;
        return Focused{w.get(), index_, own[index_]};
    }
    return std::nullopt;
}

void KeyboardFocus::draw(NVGcontext* vg, const View& view) const {
    const std::optional<Focused> f = current(view);
    if (!f) return;
    const Rect r = f->stop.area;
    // The ring's path runs 3 units outside the stop; with a stroke 2 wide, 2 units stay clear
    // between them.
    roundedRect(vg, {r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 5.0f);
    nvgStrokeWidth(vg, 2.0f);
    nvgStrokeColor(vg, role(Role::AccentBright));
    nvgStroke(vg);
}

}  // namespace kit::ui
