/*
 * Layers the spectrum trace, the dispersion trace, the Frequency line and the stage's buttons over
 * one rectangle. The traces hold pointers and callbacks into the Dorv instead of snapshots, so it
 * must outlive the view. The order of the add calls matters, as later children lie above earlier
 * ones.
 */
#include "vrm/layout_stage.h"

#include "kit/ui/stage/dispersion_trace.h"
#include "kit/ui/stage/frequency_lines.h"
#include "kit/ui/stage/spectrum_trace.h"
#include "kit/ui/stage/stage.h"
#include "kit/ui/stage/stage_controls.h"
#include "kit/ui/toolkit/view.h"
#include "vrm/dorv.h"

#include <memory>

namespace vrm {

kit::ui::ScopeSource scopeSource(Dorv& dorv) {
    return {dorv.scopeRing, &dorv.scopeWritten, &dorv.scopeSampleRate};
}

kit::ui::HitSource hitSource(Dorv& dorv) {
    // The slot indexes the ring without wrapping, so the reader must keep it below kHitSlots.
    return {
        [&dorv](uint32_t slot) { return dorv.hitRing[slot].high.load(std::memory_order_relaxed); },
        Dorv::kHitSlots, &dorv.hitWritten};
}

void addStage(kit::ui::View& view, Dorv& dorv, kit::ui::Rect content) {
    using namespace kit::ui;
    kit::StageSettings& settings = dorv.stageSettings();
    Stage* stage = view.add(std::make_unique<Stage>(view, content, settings));
    stage->add(std::make_unique<SpectrumTrace>(scopeSource(dorv),
                                               [] { return nvgRGBA(155, 148, 139, 255); }));
    // The last callback is true for Down (0) and false for Up (1).
    stage->add(std::make_unique<DispersionTrace>(
        hitSource(dorv), [&dorv](double hz) { return dorv.groupDelayMs(hz); },
        [&dorv] { return dorv.value(kDirection) <= 0.5; }));

    LineSpec zap;
    zap.paramId = kFrequency;
    zap.label = "Zap";
    FrequencyLines* lines =
        view.add(std::make_unique<FrequencyLines>(dorv, content, std::vector<LineSpec>{zap}));
    lines->entry = &view.entry();

    // Last, so its buttons are above the lines for the pointer.
    StageControls* controls = view.add(std::make_unique<StageControls>(content, settings));
    controls->backdrop = true;
    // Set after the controls are created, because their plate is one of the areas kept clear.
    lines->keepClear = {controls->plate(), DispersionTrace::scaleArea(content)};
}

}  // namespace vrm
