// The editor settings the plug-in keeps for its editor: zoom, the user's
// window size, and the stage's glow and trails levels. An open editor
// follows a new zoom or size at once, and the host is asked to resize.
#include "kit/plugin/plugin.h"

#include <clap/ext/gui.h>

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

uint32_t pixels(float viewUnits, double zoom) {
    return uint32_t(std::lround(std::max(0.0, double(viewUnits) * zoom)));
}

}  // namespace

Size Plugin::editorSize() const {
    return userSize_.width > 0 ? userSize_ : defaultEditorSize();
}

void Plugin::setZoom(double z) {
    if (std::isnan(z)) return;
    zoom_ = std::clamp(z, 0.5, 3.0);
    applyZoomToEditor();
}

void Plugin::setUserSize(float width, float height) {
    if (std::isfinite(width) && std::isfinite(height)) userSize_ = {width, height};
}

void Plugin::setGlow(float glow) {
    stage_.glow = kGlowLevels[stageLevelIndex(glow, kGlowLevels)];
}

void Plugin::setTrails(float trails) {
    stage_.trails = kTrailsLevels[stageLevelIndex(trails, kTrailsLevels)];
}

void Plugin::applyZoomToEditor() {
    if (!editor_) return;
    editor_->setScale(zoom_);
    uint32_t width = 0, height = 0;
    if (!editor_->getSize(&width, &height)) return;
    if (auto* gui = hostExtension<clap_host_gui>(CLAP_EXT_GUI))
        gui->request_resize(host_, width, height);
}

void Plugin::applyUserSizeToEditor() {
    if (!editor_) return;
    const double scale = zoom_ * editor_->screenScale();
    uint32_t width = pixels(userSize_.width, scale);
    uint32_t height = pixels(userSize_.height, scale);
    editor_->adjustSize(&width, &height);
    auto* gui = hostExtension<clap_host_gui>(CLAP_EXT_GUI);
    if (gui && gui->request_resize(host_, width, height)) editor_->setSize(width, height);
}

}  // namespace kit
