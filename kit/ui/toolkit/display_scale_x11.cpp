#include "kit/ui/toolkit/display_scale.h"

namespace kit::ui {

// X11 has no per-window scale that Pugl or the hosts agree on: zoom alone.
double displayScale(PuglNativeView) {
    return 1.0;
}

DpiAwareScope::DpiAwareScope() = default;
DpiAwareScope::~DpiAwareScope() = default;

std::unique_ptr<DpiWatch> watchDpi(PuglNativeView, std::function<void(double)>) {
    return nullptr;
}

}  // namespace kit::ui
