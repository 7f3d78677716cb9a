// The plug-in's editor as an LV2 X11 UI. It reaches the plug-in object
// through instance access and opens the CLAP gui inside the host's parent
// window. Each idle call ticks the plug-in's timers (its editor's frame
// clock) and hands the plug-in's own edits to the host through
// write_function, framed by ui:touch when the host offers it; the host's
// port events reach the plug-in while it is not running. The editor's size
// follows the host's: its resize calls and its resizes of the parent window.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kit::lv2 {

class Instance;
class ParentSize;

class Ui {
  public:
    struct Host {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Resize* resize = nullptr;  // may be null
        const LV2UI_Touch* touch = nullptr;    // may be null
    };

    // Null when the plug-in has no X11 gui or it cannot embed into `parent`.
    static Ui* create(Instance& instance, uintptr_t parent, const Host& host, LV2UI_Widget* widget);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // 0 while the editor is open.
    int idle();
    // The host resizes the editor: 0 when the editor took the size.
    int resize(int width, int height);
    // The plug-in asks for a size: true when the host took it.
    bool requestResize(uint32_t width, uint32_t height);
    // The instance is going away: close the gui.
    void pluginGone();

  private:
    Ui(Instance& instance, const Host& host);
    void closeGui();

    Instance* instance_;
    Host host_;
    std::vector<float> hostValues_;  // the host's controls, as far as the UI knows them
    bool guiCreated_ = false;
    std::unique_ptr<ParentSize> parentSize_;  // the host's resizes of ui:parent
};

}  // namespace kit::lv2
