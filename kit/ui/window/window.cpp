/*
 * Shows a plug-in's editor in a Pugl window embedded in the host's. The layout in view_ is
 * measured in units; scale_, the zoom times the display's scale within the screen's limits, turns
 * them into pixels. After construction setParent has to realize the view before show or hide can
 * succeed. From then on tick drives the window: puglUpdate delivers events to onEvent, which
 * passes input to input_, asks frameWanted on the update event and draws on the expose. Sizes from
 * the host, the zoom or another screen all pass through the same fitting functions.
 */
#include "kit/ui/window/window.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/display_scale.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/window/file_drop.h"
#include "kit/ui/platform/fonts.h"
#include "kit/ui/platform/gl_functions.h"
#include "kit/ui/chrome/header.h"
#include "kit/ui/toolkit/help_spot.h"
#include "kit/ui/platform/platform.h"
#include "kit/ui/chrome/preset_bar.h"
#include "kit/ui/chrome/preset_browser.h"
#include "kit/ui/window/snapshot.h"

#include <nanovg.h>
extern "C" {
#include <nanovg_gl.h>
}

#include <clap/ext/gui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace kit::ui {
namespace {

// Seconds of animation for a frame with none before it, and for each frame under capture, where
// the time spent saving files must not speed the animation up.
constexpr double kFirstStep = 1.0 / 60.0;
constexpr float kGripMark = 4.0f;
constexpr double kSmallestZoom = 0.5;
// The largest editor where the screen's size is not known: far more than any
// one screen shows, far less than a GL driver can no longer draw.
constexpr platform::PixelSize kCeiling = {7680, 4320};

// A zero in either direction means the area is unknown, so the whole ceiling applies. A known area
// of 2560 x 1400 is returned as it is.
platform::PixelSize screenLimit(platform::PixelSize area) {
    if (area.width == 0 || area.height == 0) return kCeiling;
    return {std::min(area.width, kCeiling.width), std::min(area.height, kCeiling.height)};
}

// Rounds to the nearest pixel: 401 units at scale 1.25 are 501.25, so 501. Negative results become
// 0, as they would wrap to huge unsigned numbers.
uint32_t toPixels(double units, double scale) {
    return static_cast<uint32_t>(std::max(0L, std::lround(units * scale)));
}

Modifiers modifiersOf(PuglMods state) {
    return {(state & PUGL_MOD_SHIFT) != 0, (state & PUGL_MOD_CTRL) != 0};
}

// Pugl numbers the buttons 0 left, 1 right, 2 middle on every platform.
Button buttonOf(uint32_t button) {
    switch (button) {
        case 0:
            return Button::Left;
        case 1:
            return Button::Right;
        case 2:
            return Button::Middle;
        default:
            return Button::Other;
    }
}

}  // namespace

Window::Window(Plugin& plugin, double zoom)
    : plugin_(&plugin), displayScale_(displayScale(0)), input_(view_, *this) {
    // A busy X server may refuse a new connection for a moment (EAGAIN).
    for (int attempt = 0; attempt < 5 && !world_; ++attempt) {
        // The first attempt does not wait; the four that may follow add at most about 40 ms of
        // requested sleep.
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        world_ = puglNewWorld(PUGL_MODULE, 0);
    }
    limit_ = screenLimit(world_ ? platform::workArea(world_, 0) : platform::PixelSize{});
    // The order counts: fittingScale reads limit_, fittedView reads both limit_ and scale_, and
    // rebuild lays its widgets out in the size given to view_ here.
    scale_ = fittingScale(zoom * displayScale_);
    input_.scale = scale_;
    view_.reset(fittedView(plugin.editorSize()));
    if (const clap_plugin_descriptor* d = plugin.descriptor()) {
        view_.productName = d->name ? d->name : "";
        view_.version = d->version ? d->version : "";
        view_.wordmark =
            d->vendor && std::string_view(d->vendor) == "vrm" ? "" : "TOLVO by Mr. vrm";
    }
    view_.productDescription = std::string(plugin.helpText());
    // Applies the window's own limit to a zoom and takes the display scale out again, so the
    // answer is a zoom and not a scale.
    view_.fittingZoom = [this](double zoom) {
        return fittingScale(zoom * displayScale_) / displayScale_;
    };
    // Text can be measured before the GL context exists, as rebuild runs first. Until then each
    // byte counts as 7.2 units, so ten bytes give 72.
    view_.measureText = [this](std::string_view text, bool labelStyle) {
        if (!vg_) return 7.2f * static_cast<float>(text.size());
        return labelStyle ? labelWidth(vg_, text) : textWidth(vg_, text, "mono", 12.0f);
    };
    picture_.plain = shots_.plainFrames();
    // One slot for each parameter. NaN equals nothing, itself included, so frameWanted sees a
    // change until drawFrame has stored real values.
    lastValues_.assign(plugin.params().count(), std::numeric_limits<double>::quiet_NaN());
    lastOffsets_.assign(plugin.params().count(), 0.0);
    rebuild();
    // The view is laid out even when there is no connection to the window system; createWindow
    // then asks valid() before handing the window out.
    if (!world_) return;
    puglSetClassName(world_, platform::windowClassName().c_str());
    puglView_ = puglNewView(world_);
    if (!puglView_) return;
    // dispatch is static and finds its window again through this handle.
    puglSetHandle(puglView_, this);
    puglSetBackend(puglView_, puglGlBackend());
    puglSetEventFunc(puglView_, &Window::dispatch);
    puglSetWindowTitle(puglView_, view_.productName.c_str());
    // Resizable, so that the window's size hints say how far the editor
    // grows and shrinks (hosts that embed it read them).
    const std::pair<PuglViewHint, int> hints[] = {
        {PUGL_RESIZABLE, plugin.resizable() ? PUGL_TRUE : PUGL_FALSE},
        {PUGL_DOUBLE_BUFFER, PUGL_TRUE},
        {PUGL_SWAP_INTERVAL, 0},
        {PUGL_STENCIL_BITS, 8},
        {PUGL_CONTEXT_VERSION_MAJOR, 3},
        {PUGL_CONTEXT_VERSION_MINOR, 3},
        {PUGL_USE_COMPAT_PROFILE, PUGL_FALSE},
        {PUGL_RED_BITS, 8},
        {PUGL_GREEN_BITS, 8},
        {PUGL_BLUE_BITS, 8},
        {PUGL_ALPHA_BITS, 8},
        {PUGL_DEPTH_BITS, 0},
        {PUGL_SAMPLES, 0},
        {PUGL_IGNORE_KEY_REPEAT, PUGL_FALSE},
    };
    // Pugl applies these when the view is realized, so they have to be set before setParent does
    // that. A swap interval of 0 keeps a swap from waiting for the screen inside the host's tick,
    // and the stencil bits serve NanoVG's fills and strokes.
    for (const auto& [hint, value] : hints) puglSetViewHint(puglView_, hint, value);
    resizeWindow();
}

Window::~Window() {
    shots_.windowClosed(busiestSecond_, frameDivider_, drawTime_);
    // The drop registration and the scale watch were made for the native window and their
    // callbacks hold this object, so both go before the view does.
    dropRegistration_.reset();
    dpiWatch_.reset();
    {
        platform::HostContextGuard keep;
        // Freeing a realized view sends PUGL_DESTROY back to onEvent, and deleteContext still uses
        // view_, picture_ and vg_. The members are alive here because the destructor's body runs
        // before they are destroyed.
        if (puglView_) puglFreeView(puglView_);  // unrealize: layers and NanoVG go
    }
    if (world_) puglFreeWorld(world_);
}

// Worked out from the layout each time, so there is no stored pixel size that could fall out of
// step with view_ or scale_.
uint32_t Window::width() const {
    return toPixels(view_.size().width, scale_);
}
uint32_t Window::height() const {
    return toPixels(view_.size().height, scale_);
}

bool Window::getSize(uint32_t* w, uint32_t* h) {
    *w = width();
    *h = height();
    return true;
}

double Window::fittingScale(double zoom) const {
    // The scale at which the smallest editor still fits, never below the
    // smallest zoom.
    const kit::Size base =
        plugin_->resizable() ? plugin_->minimumEditorSize() : plugin_->editorSize();
    // The zoom passed in already includes the display scale. With a limit of 1920 x 1080, a base
    // of 1200 x 800 and a zoom of 2, the width allows 1.6 and the height 1.35, so 1.35 is used.
    double fit = zoom;
    if (base.width > 0) fit = std::min(fit, limit_.width / double(base.width));
    if (base.height > 0) fit = std::min(fit, limit_.height / double(base.height));
    // The floor of 0.5 holds only against the screen's limit: a request for 0.4 that fits stays
    // 0.4, while one for 1 on a tiny screen stops at 0.5 even if the editor is then larger than
    // the screen.
    return std::max(std::min(zoom, kSmallestZoom), fit);
}

bool Window::adjustSize(uint32_t* w, uint32_t* h) {
    fit(w, h);
    return true;
}

void Window::fit(uint32_t* w, uint32_t* h) const {
    // The minimum is applied first and the limit last, so the limit wins where the two conflict.
    // At scale 1.5 a minimum width of 600 units raises a request for 700 pixels to 900. An editor
    // of fixed size answers with its present size whatever was asked.
    if (plugin_->resizable()) {
        const kit::Size minimum = plugin_->minimumEditorSize();
        *w = std::min(std::max(*w, toPixels(minimum.width, scale_)), limit_.width);
        *h = std::min(std::max(*h, toPixels(minimum.height, scale_)), limit_.height);
    } else {
        *w = width();
        *h = height();
    }
}

Size Window::fittedView(Size size) const {
    uint32_t w = toPixels(size.width, scale_), h = toPixels(size.height, scale_);
    if (!plugin_->resizable()) return size;
    const uint32_t was[] = {w, h};
    fit(&w, &h);
    // Only a direction that fit has changed is converted back from pixels. Converting the other
    // too would let sizes drift: 401 units at scale 1.25 are 501 pixels, which come back as 400.8.
    if (w != was[0]) size.width = static_cast<float>(w / scale_);
    if (h != was[1]) size.height = static_cast<float>(h / scale_);
    return size;
}

bool Window::setSize(uint32_t w, uint32_t h) {
    uint32_t aw = w, ah = h;
    adjustSize(&aw, &ah);
    // A size that would need adjusting is refused and nothing changes; callers get a usable one
    // from adjustSize first. For an editor of fixed size only the present size passes.
    if (aw != w || ah != h) return false;
    if (w == width() && h == height()) return true;
    takeSize(w, h);
    resizeWindow();
    return true;
}

// Takes a pixel size that the caller has already checked with fit. It changes the layout but not
// the native window: setSize resizes that afterwards, while follow reacts to a window that already
// has the size.
void Window::takeSize(uint32_t w, uint32_t h) {
    const Size size = {static_cast<float>(w / scale_), static_cast<float>(h / scale_)};
    // The user's own size stays as it was while the screen only shows less of it.
    const Size shown = fittedView(plugin_->editorSize());
    // If the user's 1600 units are shown as 1200 because of the screen, being given those 1200
    // again does not overwrite the 1600. Any other size becomes the user's own.
    if (w != toPixels(shown.width, scale_) || h != toPixels(shown.height, scale_))
        storeUserSize(size.width, size.height);
    view_.reset(size);
    rebuild();
    input_.dirty = true;
    shots_.resized();
}

void Window::resizeWindow() {
    if (!puglView_) return;
    // PuglSpan has 16 bits. limit_ is at most 7680 x 4320, so a maximum taken from it converts
    // without loss.
    const auto span = [](uint32_t pixels) { return static_cast<PuglSpan>(pixels); };
    platform::PixelSize minimum{width(), height()}, maximum = minimum;
    if (plugin_->resizable()) {
        // Passing zero through fit gives the smallest size it would accept. For a fixed editor
        // minimum, maximum and present size stay the same, which tells the window system not to
        // resize it.
        minimum = {0, 0};  // as fit raises it
        fit(&minimum.width, &minimum.height);
        maximum = limit_;
    }
    puglSetSizeHint(puglView_, PUGL_MIN_SIZE, span(minimum.width), span(minimum.height));
    puglSetSizeHint(puglView_, PUGL_MAX_SIZE, span(maximum.width), span(maximum.height));
    puglSetSizeHint(puglView_, PUGL_DEFAULT_SIZE, span(width()), span(height()));
    platform::setSizeHints(puglView_, maximum, {width(), height()});
    puglSetSize(puglView_, width(), height());
}

void Window::follow(uint32_t w, uint32_t h) {
    // The configure events that answer the window's own puglSetSize carry the size it already has
    // and end here, so they do not rebuild the view. Those sent while the view is being realized
    // are ignored as well.
    if (!realized_ || (w == width() && h == height())) return;
    // A size beyond the limits is the host's own business: the editor keeps its own.
    uint32_t aw = w, ah = h;
    fit(&aw, &ah);
    if (aw == w && ah == h) takeSize(w, h);
}

void Window::setScale(double zoom) {
    // input_ keeps its own copy of the scale, so the two have to change together or pointer
    // positions would be converted with the old one.
    scale_ = fittingScale(zoom * displayScale_);
    input_.scale = scale_;
    input_.dirty = true;
    // The user's size at the new scale, as far as the screen holds it.
    const Size size = fittedView(plugin_->editorSize());
    // Widgets are laid out in units, so a new scale alone keeps them. They are rebuilt only when
    // the screen's limit makes the layout itself larger or smaller.
    if (size.width != view_.size().width || size.height != view_.size().height) {
        view_.reset(size);
        rebuild();
    }
    resizeWindow();
}

// The window is on a screen of another scale: the same layout at the new
// scale, and the host asked for the new pixel size.
void Window::followDisplayScale(double displayScale) {
    if (displayScale == displayScale_) return;
    displayScale_ = displayScale;
    // The old pixel size is kept to compare with: an editor 800 units wide going from scale 1 to
    // 1.5 grows from 800 to 1200 pixels, and only such a change is put to the host.
    const uint32_t w = width(), h = height();
    setScale(plugin_->zoom());
    const auto* gui = plugin_->hostExtension<clap_host_gui>(CLAP_EXT_GUI);
    if ((w != width() || h != height()) && gui && gui->request_resize)
        gui->request_resize(plugin_->host(), width(), height());
}

void Window::requestResize(uint32_t w, uint32_t h) {
    adjustSize(&w, &h);
    const auto* gui = plugin_->hostExtension<clap_host_gui>(CLAP_EXT_GUI);
    // The window changes only after the host has agreed. If the host lacks the extension or
    // refuses, the editor keeps its size.
    if (gui && gui->request_resize && gui->request_resize(plugin_->host(), w, h)) setSize(w, h);
}

bool Window::setParent(const clap_window* window) {
    if (!puglView_ || !window) return false;
    const PuglNativeView parent = platform::parentHandle(*window);
    // An embedded view is not moved to another parent: a repeated call succeeds for the same
    // parent and fails for a different one.
    if (realized_) return puglGetParentWindow(puglView_) == parent;
    // The screen the host's window lies on may hold less than the main one.
    const platform::PixelSize limit = screenLimit(platform::workArea(world_, parent));
    // Done before realizing, so that the native window is created at a size that fits the host's
    // screen. The host is told only when the pixel size really changed.
    if (limit.width != limit_.width || limit.height != limit_.height) {
        const uint32_t w = width(), h = height();
        limit_ = limit;
        setScale(plugin_->zoom());
        const auto* gui = plugin_->hostExtension<clap_host_gui>(CLAP_EXT_GUI);
        if ((w != width() || h != height()) && gui && gui->request_resize)
            gui->request_resize(plugin_->host(), width(), height());
    }
    puglSetParentWindow(puglView_, parent);
    PuglStatus status;
    {
        platform::HostContextGuard keep;
        DpiAwareScope aware;
        // PUGL_CREATE arrives within this call, so createContext has run by the time it returns.
        // realized_ is still false meanwhile, which keeps follow and the frame decision out of it.
        status = puglRealize(puglView_);
    }
    if (status != PUGL_SUCCESS) return false;
    realized_ = true;
    resizeWindow();  // the hints Pugl gave the new window, completed
    const PuglNativeView native = puglGetNativeView(puglView_);
    // The watch reports later changes of scale; the call after it covers the scale of the screen
    // the window starts on.
    dpiWatch_ = watchDpi(native, [this](double scale) { followDisplayScale(scale); });
    followDisplayScale(displayScale(native));
    // Some hosts never call show: the editor is visible once it is embedded.
    puglShow(puglView_);
    platform::flush(world_);
    installFileDrop();
    return true;
}

bool Window::show() {
    if (!realized_) return false;
    puglShow(puglView_);
    platform::flush(world_);
    return true;
}

bool Window::hide() {
    if (!realized_) return false;
    puglHide(puglView_);
    platform::flush(world_);
    return true;
}

void Window::rebuild() {
    // Remembered so that tick rebuilds once for each new generation and not on every tick.
    viewGeneration_ = plugin_->viewGeneration();
    const float w = view_.size().width, h = view_.size().height;
    // Without factory presets neither the bar nor the browser exists. The browser's state belongs
    // to the window, as the widgets made here last only until the next rebuild.
    const bool presets = !plugin_->factoryPresets().empty();
    const Header* header =
        view_.add(std::make_unique<Header>(*plugin_, view_, Rect{0, 0, w, Header::kHeight}));
    addHelpSpots(view_, header->zoomButton(), plugin_->resizable());
    if (presets)
        view_.add(std::make_unique<PresetBar>(*plugin_, view_, browserState_.open,
                                              Rect{232, 8, w - 360, 32}));
    plugin_->buildView(view_);
    // Last, so that it is drawn above and hit-tested before everything else.
    if (presets)
        view_.add(std::make_unique<PresetBrowser>(*plugin_, view_, browserState_,
                                                  Rect{16, 48, w - 32, h - 64}));
}

void Window::tick() {
    if (!world_) return;
    ++tickCount_;
    // Comes before the events, so that input meets the new widgets and not those of an outdated
    // layout.
    if (plugin_->viewGeneration() != viewGeneration_) {
        view_.reset(view_.size());
        rebuild();
        input_.dirty = true;
        shots_.relaidOut();
    }
    // Pending events first; Pugl then sends its update event, where the
    // frame is decided and, when wanted, drawn within this same call.
    platform::HostContextGuard keep;
    if (dropRegistration_) dropRegistration_->pump();
    // Update events count only while this flag is set, so a puglUpdate from elsewhere does not
    // start a frame.
    ticking_ = true;
    puglUpdate(world_, 0.0);
    ticking_ = false;
    // A frame's time runs until its buffer swap, where the renderer may do
    // most of its work.
    if (frameOpen_) {
        frameOpen_ = false;
        timeFrame(puglGetTime(world_) - frameStart_);
    }
}

bool Window::frameWanted() {
    // The window system's focus-out never reaches the event function: poll.
    const bool focused = puglHasFocus(puglView_);
    // Reported once, on the change from focused to not focused, and not on each tick without
    // focus.
    if (hadFocus_ && !focused) input_.focusLost();
    hadFocus_ = focused;

    // Input and new values may change anything; animation alone changes only
    // the animating widgets' area.
    frameArea_.reset();
    // From here each true with frameArea_ empty means the whole window is redrawn; only the last
    // return narrows it to the moving area.
    if (input_.dirty) return true;
    const auto table = plugin_->params().table();
    for (size_t i = 0; i < table.size(); ++i) {
        const double v = plugin_->value(table[i].id);
        if (!(v == lastValues_[i])) return true;  // NaN on either side differs
        if (plugin_->modulation(table[i].id) != lastOffsets_[i]) return true;
    }
    if (plugin_->indicationChanges() != lastIndications_) return true;
    // Frame capture keeps every tick's frame: all of it while nothing animates.
    const std::optional<Rect> moving = view_.animatingArea();
    if (shots_.capturing() && !moving) return true;
    // The divider thins out animation alone: at 2, a moving widget is redrawn on even ticks, while
    // input and new values have already returned true above. Capture ignores the divider, so no
    // tick's frame is missed.
    if (!shots_.capturing() && (!moving || tickCount_ % frameDivider_ != 0)) return false;
    frameArea_ = moving;
    return true;
}

std::optional<uint32_t> Window::parameterAt(int32_t x, int32_t y) const {
    // Pixels to units: at scale 1.5, pixel 300 lies at 200 in the layout.
    return view_.parameterAt({static_cast<float>(x / scale_), static_cast<float>(y / scale_)});
}

PuglStatus Window::dispatch(PuglView* view, const PuglEvent* event) {
    auto* self = static_cast<Window*>(puglGetHandle(view));
    return self && event ? self->onEvent(*event) : PUGL_SUCCESS;
}

PuglStatus Window::onEvent(const PuglEvent& e) {
    switch (e.type) {
        case PUGL_CREATE:
            createContext();
            break;
        case PUGL_DESTROY:
            deleteContext();
            break;
        case PUGL_CONFIGURE:
            follow(e.configure.width, e.configure.height);
            break;
        case PUGL_UPDATE:
            if (ticking_ && realized_ && frameWanted()) {
                // Posted during the update event, the redisplay is exposed before puglUpdate
                // returns. framePosted_ tells that expose from one the window system sends, for
                // which frameArea_ would be too small.
                puglPostRedisplay(puglView_);
                framePosted_ = true;
            }
            break;
        case PUGL_EXPOSE:
            // An expose of the window system's own redraws everything.
            drawFrame(framePosted_ ? frameArea_ : std::nullopt);
            // Cleared after each expose, so a later one does not reuse an old area.
            framePosted_ = false;
            break;
        case PUGL_FOCUS_OUT:
            input_.focusLost();
            break;
        case PUGL_KEY_PRESS:
            input_.key(e.key.key, modifiersOf(e.key.state));
            break;
        case PUGL_TEXT:
            input_.text(e.text.string);
            break;
        case PUGL_POINTER_IN:
            input_.dirty = true;
            break;
        case PUGL_POINTER_OUT:
            input_.pointerLeft();
            break;
        case PUGL_BUTTON_PRESS:
            input_.buttonPress(buttonOf(e.button.button), e.button.x, e.button.y, e.button.time,
                               modifiersOf(e.button.state));
            break;
        case PUGL_BUTTON_RELEASE:
            input_.buttonRelease(buttonOf(e.button.button), e.button.x, e.button.y,
                                 modifiersOf(e.button.state));
            break;
        case PUGL_MOTION:
            input_.pointerMove(e.motion.x, e.motion.y, modifiersOf(e.motion.state));
            break;
        case PUGL_SCROLL:  // the vertical wheel only
            // A purely horizontal scroll moves nothing but still asks for a new frame.
            if (e.scroll.dy != 0.0)
                input_.scroll(e.scroll.x, e.scroll.y, e.scroll.dy, modifiersOf(e.scroll.state));
            else
                input_.dirty = true;
            break;
        case PUGL_DATA_OFFER:
            // Accepts the first plain text type on offer; the contents then arrive as PUGL_DATA.
            // If there is none, the paste ends here.
            for (uint32_t i = 0; i < puglGetNumClipboardTypes(puglView_); ++i) {
                const char* type = puglGetClipboardType(puglView_, i);
                if (type && std::string_view(type) == "text/plain") {
                    puglAcceptOffer(puglView_, &e.offer, i);
                    break;
                }
            }
            break;
        case PUGL_DATA: {
            size_t length = 0;
            const void* data = puglGetClipboard(puglView_, e.data.typeIndex, &length);
            // The length goes along with the pointer, so the clipboard data need not end in a
            // zero.
            if (data) input_.paste({static_cast<const char*>(data), length});
            break;
        }
        default:
            break;
    }
    return PUGL_SUCCESS;
}

void Window::createContext() {
    // NanoVG calls GL as soon as it is created, so the functions are loaded first. On failure vg_
    // stays null: measureText keeps estimating and drawFrame only clears the window.
    if (vg_ || !loadGlFunctions()) return;
    vg_ = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
    if (vg_) loadFonts(vg_);
}

void Window::deleteContext() {
    // The layers and the picture are released while the NanoVG context still exists; deleting it
    // first would leave them nothing to release through. The null afterwards lets createContext
    // make a new one.
    view_.releaseLayers();
    picture_.release();
    if (vg_) nvgDeleteGL3(vg_);
    vg_ = nullptr;
}

void Window::drawFrame(std::optional<Rect> area) {
    // Set before anything else, since the exported mark below already takes its accent from the
    // current palette.
    setCurrentPalette(plugin_->palette);
    frameStart_ = puglGetTime(world_);
    frameOpen_ = true;
    if (vg_) {
        const auto path = shots_.takeLogoPath();
        if (path && !plugin_->headerMark.empty())
            exportMark(vg_, plugin_->headerMark, currentPalette().accent, *path);
    }
    // The flag is cleared and the values are noted before drawing, so a change that arrives during
    // the drawing still differs afterwards and brings another frame.
    input_.dirty = false;
    const auto table = plugin_->params().table();
    for (size_t i = 0; i < table.size(); ++i) {
        lastValues_[i] = plugin_->value(table[i].id);
        lastOffsets_[i] = plugin_->modulation(table[i].id);
    }
    lastIndications_ = plugin_->indicationChanges();
    const double dt =
        lastFrameTime_ == 0.0 || shots_.capturing() ? kFirstStep : frameStart_ - lastFrameTime_;
    lastFrameTime_ = frameStart_;

    if (!vg_) {
        glViewport(0, 0, static_cast<GLsizei>(width()), static_cast<GLsizei>(height()));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const float scale = static_cast<float>(scale_);
    view_.prerender(vg_, scale, dt);
    view_.tick(dt);
    picture_.draw(vg_, view_, scale, static_cast<int>(width()), static_cast<int>(height()), area,
                  [this] { drawGrip(); });

    // Pictures saved for tests and documents do not count as drawing time.
    const double shots = puglGetTime(world_);
    // Runs before the swap, while the back buffer still holds this frame.
    shots_.frameDrawn(
        static_cast<int>(width()), static_cast<int>(height()),
        {view_.menu() != nullptr, view_.helpMode, view_.editing() != nullptr, browserOpen()});
    // Moves the start forward by the time spent saving. A frame begun at 10.000 that saves for
    // 0.040 and is swapped at 10.045 counts as 0.005. lastFrameTime_ was copied earlier, so the
    // animation's step is not affected.
    frameStart_ += puglGetTime(world_) - shots;
}

void Window::drawGrip() {
    if (!plugin_->resizable()) return;
    const Size size = view_.size();
    nvgBeginPath(vg_);
    // Three diagonals across the lower right corner, each 4 units further out. In a view of 800 x
    // 600 the longest runs from (788, 598) to (798, 588).
    for (int i = 1; i <= 3; ++i) {
        nvgMoveTo(vg_, size.width - kGripMark * i, size.height - 2);
        nvgLineTo(vg_, size.width - 2, size.height - kGripMark * i);
    }
    nvgStrokeWidth(vg_, 1.0f);
    nvgStrokeColor(vg_, rgb(colour::faint));
    nvgStroke(vg_);
}

void Window::timeFrame(double seconds) {
    // A running average that moves a tenth of the way to each new time: at 4 ms, a single frame of
    // 14 ms raises it to 5. The first frame sets it outright, so it need not climb from zero.
    drawTime_ = drawTimeSet_ ? drawTime_ + 0.1 * (seconds - drawTime_) : seconds;
    drawTimeSet_ = true;
    // Between 3 and 6 ms the divider stays as it is; with a single threshold it could flip back
    // and forth from frame to frame.
    if (drawTime_ > 0.006) frameDivider_ = 2;
    if (drawTime_ < 0.003) frameDivider_ = 1;
    // A new second starts at the first frame at least one second after the last start, and that
    // frame is counted as its first.
    if (frameStart_ - secondStart_ >= 1.0) {
        secondStart_ = frameStart_;
        framesThisSecond_ = 0;
    }
    busiestSecond_ = std::max(busiestSecond_, ++framesThisSecond_);
}

void Window::installFileDrop() {
    FileDropCallbacks callbacks;
    // Positions come in pixels and are turned into units, as in parameterAt. The callbacks hold
    // this window, so the registration must not outlive it.
    callbacks.over = [this](double x, double y, Paths paths) {
        input_.dirty = true;
        return view_.filesOver({static_cast<float>(x / scale_), static_cast<float>(y / scale_)},
                               paths);
    };
    callbacks.leave = [this] {
        input_.dirty = true;
        view_.filesLeft();
    };
    callbacks.drop = [this](double x, double y, Paths paths) {
        // Whatever the dropped files change lies between beginChange and endChange, which are
        // paired even when the view refuses the files.
        beginChange();
        input_.dirty = true;
        const bool accepted = view_.dropFiles(
            {static_cast<float>(x / scale_), static_cast<float>(y / scale_)}, paths);
        endChange();
        if (accepted) shots_.dropped();
        return accepted;
    };
    dropRegistration_ = acceptFileDrops(puglView_, std::move(callbacks));
}

bool Window::resizable() const {
    return plugin_->resizable();
}
void Window::grabFocus() {
    puglGrabFocus(puglView_);
}
bool Window::hasFocus() const {
    return puglHasFocus(puglView_);
}
void Window::returnFocus() {
    platform::returnFocus(puglView_);
}
void Window::requestPaste() {
    puglPaste(puglView_);
}

// ---- the plug-in's change history, menus and editor settings ----------------
void Window::beginChange() {
    plugin_->beginChange();
}
void Window::endChange() {
    plugin_->endChange();
}
void Window::finishChange() {
    plugin_->finishChange();
}
void Window::undo() {
    plugin_->undo();
}
void Window::redo() {
    plugin_->redo();
}
std::vector<MenuItem> Window::paramMenu(uint32_t id) {
    return plugin_->paramMenu(id);
}
// The size is in units, not pixels, so the stored size does not depend on the zoom or the screen's
// scale.
void Window::storeUserSize(double width, double height) {
    plugin_->setUserSize(static_cast<float>(width), static_cast<float>(height));
}
bool Window::browserOpen() const {
    return browserState_.open;
}

std::unique_ptr<Editor> createWindow(Plugin& plugin, double zoom) {
    // Failure has one form for the caller, a null pointer, whether construction threw or the
    // window is not valid.
    try {
        auto window = std::make_unique<Window>(plugin, zoom);
        if (!window->valid()) return nullptr;
        return window;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace kit::ui
