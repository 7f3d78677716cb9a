// kit::ui::Picture: the editor's picture, kept in a layer of the window's
// size between frames. A frame draws all of it, or only an area over the
// last one (what animates), and then shows the whole picture in the window.
//
// Under a software renderer every pixel a frame shades costs time, so a
// frame shades as few as it can: a widget's backdrop that shows a layer's
// pixels unchanged is copied, not drawn, and what lies beneath it is drawn
// only where it still shows, around the copy.
#pragma once

#include "kit/ui/toolkit/geometry.h"
#include "kit/ui/platform/layer.h"

#include <functional>
#include <optional>

struct NVGcontext;

namespace kit::ui {

class View;

class Picture {
  public:
    // Draws `view` at `scale` into a picture of w x h pixels, all of it or
    // only `area` (view units), with `last` drawn over everything; then puts
    // the picture in the window's framebuffer. Without a layer (none could
    // be made) everything is drawn straight into the window.
    void draw(NVGcontext* vg, View& view, float scale, int w, int h, std::optional<Rect> area,
              const std::function<void()>& last);
    // Every frame draws everything, every widget in full: what the other
    // frames must equal, pixel for pixel.
    bool plain = false;
    // Deletes the layer (the GL context current).
    void release() { layer_.release(); }

  private:
    Layer layer_;
};

}  // namespace kit::ui
