// The effect's editor below the header and the preset bar: the stage on top,
// then the "Zap", "Hits" and "Output" panels. Every size follows from the
// view's size, so the layout stretches with the window.
#include "kit/ui/toolkit/add_controls.h"
#include "kit/ui/toolkit/choice.h"
#include "kit/ui/toolkit/field.h"
#include "vrm/dorv.h"
#include "vrm/layout_stage.h"

#include <memory>

namespace vrm {

using kit::ui::Rect;

void Dorv::buildView(kit::ui::View& view) {
    resetPreviewDesign();
    const float w = view.size().width, h = view.size().height;
    const float knobHeight = kit::ui::Knob::kCompact.height;
    auto field = [&](Rect r, const char* title, int number) {
        return view.add(std::make_unique<kit::ui::Field>(r, title, number))->contentRect();
    };

    addStage(view, *this, field({16, 64, w - 32, h - 280}, "Spectrum", 1));

    const Rect zap = field({16, h - 200, w - 424, 184}, "Zap", 2);
    view.add(std::make_unique<kit::ui::Choice>(*this, kDirection, Rect{zap.x, zap.y, zap.w, 32}));
    const float half = (zap.w - 8) / 2;
    const float knobY = zap.y + zap.h - knobHeight;
    kit::ui::addKnob(view, *this, kAmount, {zap.x, knobY, half, knobHeight});
    kit::ui::addKnob(view, *this, kPinch, {zap.x + half + 8, knobY, half, knobHeight});

    kit::ui::addToggleKnob(view, *this, kSensitivity, kHitsOnly,
                           field({w - 392, h - 200, 240, 184}, "Hits", 3));
    kit::ui::addToggleKnob(view, *this, kMix, kDelta,
                           field({w - 136, h - 200, 120, 184}, "Output", 4));
}

}  // namespace vrm
