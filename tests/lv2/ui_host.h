// The host side of an LV2 UI for the tests: instantiates a plug-in's UI from
// its binary with instance access, a parent window, ui:resize and ui:touch,
// records what the UI writes and asks, and calls its idle interface.
#pragma once

#include "lilv_host.h"

#include <lv2/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lv2test {

class UiHost {
  public:
    struct Write {
        uint32_t port;
        float value;
    };
    struct Touch {
        uint32_t port;
        bool grabbed;
    };

    // Opens the UI `uiUri` of `plugin` (its binary already loaded by lilv)
    // inside the X window `parent`.
    UiHost(Plugin& plugin, const std::string& binary, const char* uiUri, uintptr_t parent);
    ~UiHost();
    UiHost(const UiHost&) = delete;
    UiHost& operator=(const UiHost&) = delete;

    bool ok() const { return handle_ != nullptr; }
    uintptr_t widget() const { return reinterpret_cast<uintptr_t>(widget_); }
    // The idle interface's answer (0 while the UI is open), or -1 without one.
    int idle();
    void portEvent(uint32_t port, float value);
    // The UI's own resize interface: 0 when it took the size.
    int resize(int width, int height);

    std::vector<Write> writes;
    std::vector<Touch> touches;
    std::vector<std::pair<int, int>> resizeRequests;

  private:
    static void write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer);
    static int requestResize(LV2UI_Feature_Handle self, int width, int height);
    static void touch(LV2UI_Feature_Handle self, uint32_t port, bool grabbed);

    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    LV2UI_Resize resize_{};
    LV2UI_Touch touch_{};
};

}  // namespace lv2test
