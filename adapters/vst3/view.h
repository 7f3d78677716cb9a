// The plug-in's editor as a VST3 IPlugView on the platform's embedding type
// ("X11EmbedWindowID" here). The CLAP gui is made when the view is made (so
// the host can ask its size first) and again at `attached` after a
// `removed`; `attached` embeds it into the host's window and shows it,
// `removed` destroys it. The plug-in's request_resize goes to the host's
// IPlugFrame. The host's content scale (IPlugViewContentScaleSupport) goes to
// the gui's set_scale, and its answer back.
#pragma once

#include "adapters/vst3/com.h"

#include <clap/ext/gui.h>
#include <travesty/view.h>

#include <cstdint>

namespace kit::vst3 {

class Component;

class View {
  public:
    // Null when the plug-in has no gui for this platform or cannot make one.
    static View* create(Component& component);

    v3_plugin_view** asInterface() { return reinterpret_cast<v3_plugin_view**>(&face_); }
    bool requestResize(uint32_t width, uint32_t height);
    // The plug-in is going away: close its gui; the view stays an empty shell.
    void pluginGone();

  private:
    explicit View(Component& component);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const clap_plugin_gui* gui() const;
    bool createGui();
    void destroyGui();

    static v3_result V3_API queryInterface(void* self, const v3_tuid iid, void** obj);
    static uint32_t V3_API ref(void* self);
    static uint32_t V3_API unref(void* self);
    static v3_result V3_API isPlatformTypeSupported(void* self, const char* type);
    static v3_result V3_API attached(void* self, void* parent, const char* type);
    static v3_result V3_API removed(void* self);
    static v3_result V3_API onWheel(void* self, float distance);
    static v3_result V3_API onKeyDown(void* self, int16_t key, int16_t code, int16_t modifiers);
    static v3_result V3_API onKeyUp(void* self, int16_t key, int16_t code, int16_t modifiers);
    static v3_result V3_API getSize(void* self, v3_view_rect* rect);
    static v3_result V3_API onSize(void* self, v3_view_rect* rect);
    static v3_result V3_API onFocus(void* self, v3_bool state);
    static v3_result V3_API setFrame(void* self, v3_plugin_frame** frame);
    static v3_result V3_API canResize(void* self);
    static v3_result V3_API checkSizeConstraint(void* self, v3_view_rect* rect);
    static v3_result V3_API setContentScaleFactor(void* self, float factor);
    static const v3_plugin_view_cpp kTable;
    static const v3_plugin_view_content_scale_cpp kScaleTable;

    // IParameterFinder (view_parameter_finder.cpp).
    static View* fromFinder(void* self);
    static v3_result V3_API finderQueryInterface(void* self, const v3_tuid iid, void** obj);
    static uint32_t V3_API finderRef(void* self);
    static uint32_t V3_API finderUnref(void* self);
    static v3_result V3_API findParameter(void* self, int32_t x, int32_t y, v3_param_id* id);
    static const v3_plugin_view_parameter_finder_cpp kFinderTable;

    Face<v3_plugin_view_cpp> face_;
    Face<v3_plugin_view_content_scale_cpp> scaleFace_;
    Face<v3_plugin_view_parameter_finder_cpp> finderFace_;
    RefCount refs_;
    Component* component_;
    Ref<v3_plugin_frame> frame_;
    bool guiCreated_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

}  // namespace kit::vst3
