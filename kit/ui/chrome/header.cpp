/*
 * Draws the editor's top bar and handles presses on its help and zoom buttons. Both button boxes
 * are computed from the bar's right edge on demand, so drawing, hit testing and focus stops agree.
 * The zoom button shows the zoom the window can really be drawn at, and steps on from that one.
 */
#include "kit/ui/chrome/header.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/nanovg_pen.h"
#include "kit/ui/toolkit/view.h"

#include <cstdio>

namespace kit::ui {
namespace {

constexpr float kMargin = 16.0f;
constexpr float kMark = 24.0f;
constexpr float kButton = 32.0f;
constexpr float kZoomWidth = 56.0f;
constexpr float kGap = 8.0f;
// Has to stay in ascending order: nextZoom takes the first larger step it meets.
constexpr double kZoomCycle[] = {0.75, 1.0, 1.5, 2.0};
constexpr const char* kWordmark = "TOLVO";
constexpr const char* kByline = "by Mr. vrm";

}  // namespace

Header::Header(Plugin& plugin, View& view, Rect r) : plugin_(plugin), view_(view) {
    bounds = r;
    // The descriptor and its name may each be null; the title is then empty.
    if (const clap_plugin_descriptor* d = plugin.descriptor()) title_ = d->name ? d->name : "";
}

// The left edge lies 112 units from the bar's right edge: margin 16, zoom button 56, gap 8 and its
// own 32.
Rect Header::helpButton() const {
    return {bounds.x + bounds.w - kMargin - kZoomWidth - kGap - kButton,
            bounds.y + (bounds.h - kButton) / 2, kButton, kButton};
}

Rect Header::zoomButton() const {
    return {bounds.x + bounds.w - kMargin - kZoomWidth, bounds.y + (bounds.h - kButton) / 2,
            kZoomWidth, kButton};
}

double Header::nextZoom(double zoom, const std::function<double(double)>& fitting) {
    // A step fits when the window would not draw it smaller; the tiny allowance absorbs rounding.
    // Without a fitting function every step fits.
    const auto fits = [&](double step) { return !fitting || fitting(step) >= step - 1e-9; };
    // The 0.01 keeps a zoom a hair below a step from counting as a change: 0.996 goes to 1.5, not
    // to 1.0. If neither 1.5 nor 2.0 fits, the loop below wraps round to 0.75.
    for (double step : kZoomCycle)
        if (step > zoom + 0.01 && fits(step)) return step;
    for (double step : kZoomCycle)
        if (fits(step)) return step;
    return kZoomCycle[0];
}

double Header::shownZoom() const {
    return view_.fittingZoom ? view_.fittingZoom(plugin_.zoom()) : plugin_.zoom();
}

void Header::draw(NVGcontext* vg) {
    const float x = bounds.x, y = bounds.y, m = y + bounds.h / 2;
    nvgBeginPath(vg);
    nvgMoveTo(vg, x, y + bounds.h - 0.5f);
    nvgLineTo(vg, x + bounds.w, y + bounds.h - 0.5f);
    nvgStrokeWidth(vg, 1.0f);
    nvgStrokeColor(vg, rgb(colour::hairline));
    nvgStroke(vg);

    if (!plugin_.headerMark.empty())
        drawGlyph(vg, {x + kMargin, m - kMark / 2, kMark, kMark}, plugin_.headerMark,
                  role(Role::Accent), 0.5f);

    const float x0 = x + kMargin + kMark + 10.0f;
    const int align = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    drawText(vg, x0, m - 6, kWordmark, "mono-medium", 14, rgb(colour::secondaryText), align, 2);
    const float wm = textWidth(vg, kWordmark, "mono-medium", 14, 2);
    drawText(vg, x0 + wm + 10, m - 6, upper(title_), "mono-medium", 14, role(Role::AccentText),
             align, 2);
    drawText(vg, x0, m + 9, upper(kByline), "mono", 9, rgb(colour::secondaryText), align, 1);

    drawButton(vg, helpButton(), "?", view_.helpMode, hot(helpButton()));
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.0f %%", shownZoom() * 100.0);
    drawButton(vg, zoomButton(), zoom, false, hot(zoomButton()));
}

void Header::press(Point pos, bool) {
    if (helpButton().contains(pos)) {
        // Read before leaveHelp runs, so the toggle does not depend on what that call does to
        // helpMode.
        const bool on = !view_.helpMode;
        view_.leaveHelp();  // clears the help target
        view_.helpMode = on;
        view_.closeMenu();
    } else if (zoomButton().contains(pos)) {
        plugin_.setZoom(nextZoom(shownZoom(), view_.fittingZoom));
    }
}

}  // namespace kit::ui
