/*
 * Presents a CLAP plug-in gui to the host as a reference-counted VST3 view. Host calls arrive
 * through three function tables that lead back to one View and share one count; from there they go
 * to the plug-in's gui extension. guiCreated_ tells whether a gui is open, and most calls test it
 * before touching the gui. The view holds a reference on its component for its whole life, while
 * the plug-in behind the component may go away earlier.
 */
#include "adapters/vst3/view.h"

#include "guarded.h"
#include "adapters/vst3/component.h"

#include <cstring>

namespace kit::vst3 {
namespace {

#ifdef _WIN32
// Both constants must name the same window system: the first is matched against the host's type,
// the second is given to the plug-in.
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_HWND;
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_X11;
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

View* self(void* s) {
    return ownerOf<View>(s);
}

v3_result result(bool ok) {
    return ok ? V3_TRUE : V3_FALSE;
}

}  // namespace

// Filled by position, so the order must follow the interface. onKeyDown and onKeyUp have the same
// signature, and swapping them would compile unnoticed.
const v3_plugin_view_cpp View::kTable = {
    {kit::guarded<queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<isPlatformTypeSupported, V3_INTERNAL_ERR>,
     kit::guarded<attached, V3_INTERNAL_ERR>, kit::guarded<removed, V3_INTERNAL_ERR>,
     kit::guarded<onWheel, V3_INTERNAL_ERR>, kit::guarded<onKeyDown, V3_INTERNAL_ERR>,
     kit::guarded<onKeyUp, V3_INTERNAL_ERR>, kit::guarded<getSize, V3_INTERNAL_ERR>,
     kit::guarded<onSize, V3_INTERNAL_ERR>, kit::guarded<onFocus, V3_INTERNAL_ERR>,
     kit::guarded<setFrame, V3_INTERNAL_ERR>, kit::guarded<canResize, V3_INTERNAL_ERR>,
     kit::guarded<checkSizeConstraint, V3_INTERNAL_ERR>},
};

const v3_plugin_view_content_scale_cpp View::kScaleTable = {
    {kit::guarded<queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<setContentScaleFactor, V3_INTERNAL_ERR>},
};

// The gui is opened before the view is handed out. The false asks for an embedded window, not a
// floating one.
View* View::create(Component& component) {
    const clap_plugin_gui* gui = component.gui();
    if (!component.plugin() || !gui ||
        !gui->is_api_supported(component.plugin(), kWindowApi, false))
        return nullptr;
    auto* view = new View(component);
    if (!view->createGui()) {
        // Dropping the only reference runs the destructor, which also gives back the component
        // reference.
        release(view->asInterface());
        return nullptr;
    }
    return view;
}

View::View(Component& component)
    : face_{&kTable, this},
      scaleFace_{&kScaleTable, this},
      finderFace_{&kFinderTable, this},
      component_(&component) {
    component_->ref();
}

// The order matters: the gui is closed while the component can still reach the plug-in, and the
// component's reference goes last because dropping it may end the component.
View::~View() {
    destroyGui();
    component_->viewGone(this);
    frame_.reset();
    component_->unref();
}

// Null once the component has no plug-in, even if a gui pointer is still known there.
const clap_plugin_gui* View::gui() const {
    return component_->plugin() ? component_->gui() : nullptr;
}

// Does nothing when a gui is already open, so attached() can call it each time. If the plug-in
// reports no size, the previous width and height stay.
bool View::createGui() {
    if (guiCreated_) return true;
    const clap_plugin_gui* g = gui();
    if (!g || !g->create(component_->plugin(), kWindowApi, false)) return false;
    guiCreated_ = true;
    uint32_t w = 0, h = 0;
    if (g->get_size(component_->plugin(), &w, &h)) {
        width_ = w;
        height_ = h;
    }
    return true;
}

void View::destroyGui() {
    if (!guiCreated_) return;
    // Cleared before the plug-in is called, so a nested call cannot destroy the gui twice.
    guiCreated_ = false;
    if (const clap_plugin_gui* g = gui()) g->destroy(component_->plugin());
}

// Call it while the component still has its plug-in; afterwards gui() is null and destroy would be
// skipped. It leaves guiCreated_ false, which keeps later host calls away from the plug-in.
void View::pluginGone() {
    destroyGui();
}

// Only asks the host. The stored size is left alone here and changes in onSize() or getSize().
// Without a frame the request fails.
bool View::requestResize(uint32_t width, uint32_t height) {
    if (!frame_) return false;
    v3_view_rect rect{0, 0, int32_t(width), int32_t(height)};
    return tableOf<v3_plugin_frame_cpp>(frame_.get())
               ->frame.resize_view(frame_.get(), asInterface(), &rect) == V3_OK;
}

// The base interface always yields face_, even when asked through the scale table, so the host
// sees one identity for the object. Each success adds a reference that the caller must release.
v3_result V3_API View::queryInterface(void* s, const v3_tuid iid, void** obj) {
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_view_iid)) {
        self(s)->refs_.add();
        *obj = &self(s)->face_;
        return V3_OK;
    }
    if (sameId(iid, v3_plugin_view_content_scale_iid)) {
        self(s)->refs_.add();
        *obj = &self(s)->scaleFace_;
        return V3_OK;
    }
    if (sameId(iid, v3_plugin_view_parameter_finder_iid)) {
        self(s)->refs_.add();
        *obj = &self(s)->finderFace_;
        return V3_OK;
    }
    *obj = nullptr;
    return V3_NO_INTERFACE;
}

uint32_t V3_API View::ref(void* s) {
    return self(s)->refs_.add();
}

uint32_t V3_API View::unref(void* s) {
    View* view = self(s);
    const uint32_t left = view->refs_.drop();
    if (left == 0) delete view;
    return left;
}

v3_result V3_API View::isPlatformTypeSupported(void*, const char* type) {
    return result(type && std::strcmp(type, kPlatformType) == 0);
}

v3_result V3_API View::attached(void* s, void* parent, const char* type) {
    View* view = self(s);
    if (!parent || !type || std::strcmp(type, kPlatformType) != 0) return V3_FALSE;
    // Reuses the gui opened by create(), or opens a new one after removed(). This fails once the
    // plug-in is gone, so the calls below can rely on gui().
    if (!view->createGui()) return V3_FALSE;
    const clap_plugin* plugin = view->component_->plugin();
    clap_window window{};
    window.api = kWindowApi;
#ifdef _WIN32
    window.win32 = parent;
#else
    // On X11 the host passes the window id itself in the pointer, so it is converted and not
    // dereferenced.
    window.x11 = clap_xwnd(reinterpret_cast<uintptr_t>(parent));
#endif
    if (!view->gui()->set_parent(plugin, &window)) {
        // A gui that could not be embedded is not kept; another attached() starts with a new one.
        view->destroyGui();
        return V3_FALSE;
    }
    view->gui()->show(plugin);
    return V3_OK;
}

// Harmless to repeat: without an open gui nothing is called. The last size is kept, so getSize()
// can still answer.
v3_result V3_API View::removed(void* s) {
    View* view = self(s);
    if (view->guiCreated_) view->gui()->hide(view->component_->plugin());
    view->destroyGui();
    return V3_OK;
}

// Keys and the wheel reach the plug-in's own child window directly.
v3_result V3_API View::onWheel(void*, float) {
    return V3_FALSE;
}
v3_result V3_API View::onKeyDown(void*, int16_t, int16_t, int16_t) {
    return V3_FALSE;
}
v3_result V3_API View::onKeyUp(void*, int16_t, int16_t, int16_t) {
    return V3_FALSE;
}

v3_result V3_API View::getSize(void* s, v3_view_rect* rect) {
    View* view = self(s);
    if (!rect) return V3_INVALID_ARG;
    uint32_t w = 0, h = 0;
    // An open gui is asked afresh, as it may have changed its own size; otherwise the last known
    // size is used.
    if (view->guiCreated_ && view->gui()->get_size(view->component_->plugin(), &w, &h)) {
        view->width_ = w;
        view->height_ = h;
    }
    // Zero in either direction means that no usable size is known yet.
    if (view->width_ == 0 || view->height_ == 0) return V3_FALSE;
    *rect = {0, 0, int32_t(view->width_), int32_t(view->height_)};
    return V3_OK;
}

v3_result V3_API View::onSize(void* s, v3_view_rect* rect) {
    View* view = self(s);
    if (!rect || rect->right < rect->left || rect->bottom < rect->top) return V3_INVALID_ARG;
    // Only the extent counts: a rectangle from (10, 10) to (410, 310) is 400 by 300.
    const uint32_t w = uint32_t(rect->right - rect->left), h = uint32_t(rect->bottom - rect->top);
    // A size the plug-in refuses is not stored. With no gui open the size is just remembered.
    if (view->guiCreated_ && !view->gui()->set_size(view->component_->plugin(), w, h))
        return V3_FALSE;
    view->width_ = w;
    view->height_ = h;
    return V3_OK;
}

v3_result V3_API View::setContentScaleFactor(void* s, float factor) {
    View* view = self(s);
    if (!view->guiCreated_) return V3_FALSE;
    return result(view->gui()->set_scale(view->component_->plugin(), double(factor)));
}

v3_result V3_API View::onFocus(void*, v3_bool) {
    return V3_OK;
}

v3_result V3_API View::setFrame(void* s, v3_plugin_frame** frame) {
    View* view = self(s);
    // Stored before the component is told, so a resize requested from within frameChanged()
    // already goes to the new frame.
    view->frame_ = Ref<v3_plugin_frame>::share(frame);
    view->component_->frameChanged(frame);
    return V3_OK;
}

v3_result V3_API View::canResize(void* s) {
    const clap_plugin_gui* g = self(s)->gui();
    return result(g && g->can_resize(self(s)->component_->plugin()));
}

v3_result V3_API View::checkSizeConstraint(void* s, v3_view_rect* rect) {
    View* view = self(s);
    if (!rect || !view->guiCreated_ || rect->right < rect->left || rect->bottom < rect->top)
        return V3_FALSE;
    const clap_plugin* plugin = view->component_->plugin();
    uint32_t w = uint32_t(rect->right - rect->left), h = uint32_t(rect->bottom - rect->top);
    // A resizable gui adjusts the proposed size to one it accepts; a fixed one overwrites it with
    // its current size.
    const bool ok = view->gui()->can_resize(plugin) ? view->gui()->adjust_size(plugin, &w, &h)
                                                    : view->gui()->get_size(plugin, &w, &h);
    if (!ok) return V3_FALSE;
    // The top left corner stays put and the other edges move: left 10 with a width of 400 gives
    // right 410.
    rect->right = rect->left + int32_t(w);
    rect->bottom = rect->top + int32_t(h);
    return V3_OK;
}

}  // namespace kit::vst3
