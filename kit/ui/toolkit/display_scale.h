// The screen's own scale: how many pixels the window system gives one view
// unit at zoom 1 (Windows: the monitor's DPI over 96; X11: 1, the editor's
// zoom alone sets its scale there). The editor's scale is its zoom times this.
#pragma once

#include "kit/ui/platform/pugl.h"

#include <functional>
#include <memory>

namespace kit::ui {

// The scale of the screen `window` is on; without a window (0), the main
// screen's. At least 0.5: a window system that says less is not believed.
double displayScale(PuglNativeView window);

// While one lives, windows made on this thread are per-monitor DPI aware
// (sizes and positions in physical pixels). Windows that lack the setting
// keep the old behaviour.
class DpiAwareScope {
  public:
    DpiAwareScope();
    ~DpiAwareScope();
    DpiAwareScope(const DpiAwareScope&) = delete;
    DpiAwareScope& operator=(const DpiAwareScope&) = delete;

  private:
    [[maybe_unused]] void* previous_ = nullptr;  // the thread's setting before (Windows)
};

// Calls `changed` with the new display scale when `window` moves to a screen
// of another scale (or the screen's scale changes); null where the window
// system never says so.
class DpiWatch {
  public:
    virtual ~DpiWatch() = default;
};
std::unique_ptr<DpiWatch> watchDpi(PuglNativeView window, std::function<void(double)> changed);

}  // namespace kit::ui
