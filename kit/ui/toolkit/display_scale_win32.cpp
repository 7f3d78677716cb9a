// Per-monitor DPI on Windows. The calls came with Windows 10 (1607, 1703):
// they are looked up at run time, and without them the editor stays at 96 DPI
// as before.
#include "kit/ui/toolkit/display_scale.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

namespace kit::ui {
namespace {

constexpr UINT_PTR kSubclassId = 0x4b495450;     // "KITP"
constexpr UINT kDpiChanged = 0x02E0;             // WM_DPICHANGED: a top-level window
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT: a child
const auto kPerMonitorAwareV2 = reinterpret_cast<void*>(intptr_t(-4));

using SetThreadDpiAwarenessContextFn = void*(WINAPI*)(void*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Looks a function up by name, null where this Windows lacks it, so callers test before calling.
// Fn must match the real signature, calling convention included.
template <class Fn>
Fn user32(const char* name) {
    HMODULE module = GetModuleHandleW(L"user32.dll");
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

double fromDpi(UINT dpi) {
    // 144 DPI gives 144 / 96 = 1.5 and 24 DPI is raised from 0.25 to 0.5. Zero means no answer and
    // counts as 1.
    return dpi > 0 ? std::max(0.5, double(dpi) / USER_DEFAULT_SCREEN_DPI) : 1.0;
}

double windowScale(HWND window) {
    static const auto getDpiForWindow = user32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) return fromDpi(getDpiForWindow(window));
    return 1.0;
}

class SubclassWatch final : public DpiWatch {
  public:
    SubclassWatch(HWND window, std::function<void(double)> changed)
        : window_(window), changed_(std::move(changed)) {
        // Windows keeps this object's address as the callback's data, so the object must stay in
        // place until the destructor takes the subclass off.
        subclassed_ =
            SetWindowSubclass(window_, proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~SubclassWatch() override {
        if (subclassed_) RemoveWindowSubclass(window_, proc, kSubclassId);
    }

  private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR self) {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        // The scale is asked of the window afresh, since the message a child gets carries no DPI.
        // The default handling has already run by now.
        if (message == kDpiChanged || message == kDpiChangedAfterParent)
            reinterpret_cast<SubclassWatch*>(self)->changed_(windowScale(window));
        return result;
    }

    HWND window_;
    std::function<void(double)> changed_;
    bool subclassed_ = false;
};

}  // namespace

double displayScale(PuglNativeView window) {
    if (window) return windowScale(reinterpret_cast<HWND>(window));
    // A thread that is not DPI aware is told 96 whatever the screen's real DPI, so the scope has
    // to be in place before the DC is read.
    DpiAwareScope aware;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // Without a DC dpi is 0, which fromDpi turns into a scale of 1.
    return fromDpi(UINT(std::max(dpi, 0)));
}

DpiAwareScope::DpiAwareScope() {
    static const auto set = user32<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
    if (set) previous_ = set(kPerMonitorAwareV2);
}

DpiAwareScope::~DpiAwareScope() {
    static const auto set = user32<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
    // previous_ is null when the call is missing or failed, and then there is nothing to put back.
    // Nested scopes must end in reverse order and on the thread that made them, as the setting
    // belongs to the thread.
    if (set && previous_) set(previous_);
}

std::unique_ptr<DpiWatch> watchDpi(PuglNativeView window, std::function<void(double)> changed) {
    if (!window) return nullptr;
    return std::make_unique<SubclassWatch>(reinterpret_cast<HWND>(window), std::move(changed));
}

}  // namespace kit::ui
