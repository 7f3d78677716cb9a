// "clap.gui" and "clap.timer-support": the editor embedded in the host's window.
#include "guarded.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/plugin/plugin.h"

#include <cstring>

namespace kit {
namespace {

#ifdef _WIN32
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// Null before guiCreate has succeeded and after guiDestroy, so callers check it.
Editor* editorOf(const clap_plugin* p) {
    return Plugin::from(p)->editor();
}

// Accepts only embedding through this platform's window system; floating windows are refused.
bool CLAP_ABI guiIsApiSupported(const clap_plugin*, const char* api, bool isFloating) {
    return api && std::strcmp(api, kWindowApi) == 0 && !isFloating;
}

bool CLAP_ABI guiGetPreferredApi(const clap_plugin*, const char** api, bool* isFloating) {
    *api = kWindowApi;
    *isFloating = false;
    return true;
}

// An unsupported window kind is turned away before an editor is built or an open one replaced.
bool CLAP_ABI guiCreate(const clap_plugin* p, const char* api, bool isFloating) {
    if (!guiIsApiSupported(p, api, isFloating)) return false;
    return Plugin::from(p)->guiCreate();
}

void CLAP_ABI guiDestroy(const clap_plugin* p) {
    Plugin::from(p)->guiDestroy();
}

// False tells the host that its scale is ignored; the editor is built with zoom_ instead.
bool CLAP_ABI guiSetScale(const clap_plugin*, double) {
    return false;
}

bool CLAP_ABI guiGetSize(const clap_plugin* p, uint32_t* width, uint32_t* height) {
    Editor* editor = editorOf(p);
    return editor && editor->getSize(width, height);
}

bool CLAP_ABI guiCanResize(const clap_plugin* p) {
    return Plugin::from(p)->resizable();
}

// Width and height change freely, so the aspect ratio fields carry no meaning and are zeroed.
bool CLAP_ABI guiGetResizeHints(const clap_plugin* p, clap_gui_resize_hints* hints) {
    if (!Plugin::from(p)->resizable()) return false;
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = false;
    hints->aspect_ratio_width = 0;
    hints->aspect_ratio_height = 0;
    return true;
}

bool CLAP_ABI guiAdjustSize(const clap_plugin* p, uint32_t* width, uint32_t* height) {
    Editor* editor = editorOf(p);
    return editor && editor->adjustSize(width, height);
}

bool CLAP_ABI guiSetSize(const clap_plugin* p, uint32_t width, uint32_t height) {
    Editor* editor = editorOf(p);
    return editor && editor->setSize(width, height);
}

bool CLAP_ABI guiSetParent(const clap_plugin* p, const clap_window* window) {
    Editor* editor = editorOf(p);
    return editor && window && editor->setParent(window);
}

bool CLAP_ABI guiSetTransient(const clap_plugin*, const clap_window*) {
    return false;
}
void CLAP_ABI guiSuggestTitle(const clap_plugin*, const char*) {}

// Reports success even when there is no editor to show; guiHide does the same.
bool CLAP_ABI guiShow(const clap_plugin* p) {
    if (Editor* editor = editorOf(p)) editor->show();
    return true;
}

bool CLAP_ABI guiHide(const clap_plugin* p) {
    if (Editor* editor = editorOf(p)) editor->hide();
    return true;
}

// The timer id is not compared, because the plug-in keeps one timer at a time.
void CLAP_ABI timerOnTimer(const clap_plugin* p, clap_id) {
    Plugin::from(p)->onTimer();
}

}  // namespace

// The entries are positional and must stay in the member order of clap_plugin_gui.
const clap_plugin_gui clapGui = {
    guarded<guiIsApiSupported>, guarded<guiGetPreferredApi>,
    guarded<guiCreate>,         guarded<guiDestroy>,
    guarded<guiSetScale>,       guarded<guiGetSize>,
    guarded<guiCanResize>,      guarded<guiGetResizeHints>,
    guarded<guiAdjustSize>,     guarded<guiSetSize>,
    guarded<guiSetParent>,      guarded<guiSetTransient>,
    guarded<guiSuggestTitle>,   guarded<guiShow>,
    guarded<guiHide>,
};

const clap_plugin_timer_support clapTimerSupport = {guarded<timerOnTimer>};

// The new editor is built before the old one goes, so a factory that fails leaves the open editor
// and its timer as they were. guiDestroy then clears both, which keeps a second call from leaving
// two timers registered.
bool Plugin::guiCreate() {
    if (!editorFactory) return false;
    std::unique_ptr<Editor> created = editorFactory(*this, zoom_);
    if (!created) return false;
    guiDestroy();
    editor_ = std::move(created);
    // Asks for a tick every 16 ms, about 60 a second. If the host has no timers or refuses,
    // timerId_ is CLAP_INVALID_ID and the editor still opens.
    if (auto* timers = hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT)) {
        clap_id id = CLAP_INVALID_ID;
        timerId_ = timers->register_timer(host_, 16, &id) ? id : CLAP_INVALID_ID;
    }
    return true;
}

// Unregisters the timer before the editor goes. Both fields are reset, so a repeated call, or one
// before any editor exists, does nothing.
void Plugin::guiDestroy() {
    if (timerId_ != CLAP_INVALID_ID) {
        if (auto* timers = hostExtension<clap_host_timer_support>(CLAP_EXT_TIMER_SUPPORT))
            timers->unregister_timer(host_, timerId_);
    }
    timerId_ = CLAP_INVALID_ID;
    editor_.reset();
}

// Host changes are handled before the editor's tick, and also when no editor is open.
void Plugin::onTimer() {
    noticeHostChanges();
    if (editor_) editor_->tick();
}

}  // namespace kit
