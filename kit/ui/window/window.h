// kit::ui::Window: the editor of a plug-in, an OpenGL child window inside the
// host's window. It fills the View, turns window events into View calls,
// negotiates size and zoom with the host and decides on each timer tick
// whether a frame is drawn.
#pragma once

#include "kit/plugin/editor.h"
#include "kit/ui/chrome/browser_state.h"
#include "kit/ui/toolkit/editor_input.h"
#include "kit/ui/toolkit/picture.h"
#include "kit/ui/platform/platform.h"
#include "kit/ui/platform/pugl.h"
#include "kit/ui/window/shot_schedule.h"
#include "kit/ui/toolkit/view.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NVGcontext;

namespace kit {
class Plugin;
}

namespace kit::ui {

class DpiWatch;
class FileDrop;

class Window final : public Editor, private InputHost {
  public:
    Window(Plugin& plugin, double scale);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- kit::Editor ----------------------------------------------------------
    bool getSize(uint32_t* width, uint32_t* height) override;
    bool adjustSize(uint32_t* width, uint32_t* height) override;
    bool setSize(uint32_t width, uint32_t height) override;
    bool setParent(const clap_window* window) override;
    bool show() override;
    bool hide() override;
    void tick() override;
    void setScale(double zoom) override;
    std::optional<uint32_t> parameterAt(int32_t x, int32_t y) const override;
    double screenScale() const override { return displayScale_; }

    // Pixel size: the view size times the scale, halves away from zero.
    uint32_t width() const;
    uint32_t height() const;
    // The scale the editor is drawn at: the plug-in's zoom, lowered where the
    // editor's minimum size would not fit the screen at that zoom.
    double scale() const { return scale_; }
    double fittingScale(double zoom) const;
    View& view() { return view_; }
    int frameNumber() const { return shots_.frameNumber(); }
    // The platform window could be made (not yet realized).
    bool valid() const { return puglView_ != nullptr; }
    // A frame at the next tick, as after any input.
    void requestFrame() { input_.dirty = true; }
    // Asks the host for a new pixel size and applies it when the host agrees.
    void requestResize(uint32_t width, uint32_t height) override;

  private:
    static PuglStatus dispatch(PuglView* view, const PuglEvent* event);
    PuglStatus onEvent(const PuglEvent& event);
    void rebuild();
    // The editor size in view units that `size` becomes at the current scale
    // within the screen's limits (`size` itself when it fits).
    Size fittedView(Size size) const;
    // Raises a pixel size to the minimum and lowers it to the screen's limit
    // (a fixed editor: its own size).
    void fit(uint32_t* width, uint32_t* height) const;
    // Takes a pixel size as the editor's and keeps it as the user's size
    // (unless it is only the user's size as the screen lets it show).
    void takeSize(uint32_t width, uint32_t height);
    // The platform window at the editor's size, with size hints to match.
    void resizeWindow();
    // The window system resized the window (the host's own layout did).
    void follow(uint32_t width, uint32_t height);
    void createContext();
    void deleteContext();
    bool frameWanted();
    // Everything, or only what lies in `area` (view units) over the last picture.
    void drawFrame(std::optional<Rect> area);
    void drawGrip();
    void timeFrame(double seconds);
    void installFileDrop();
    void followDisplayScale(double displayScale);

    // ---- InputHost ----------------------------------------------------------
    bool resizable() const override;
    void beginChange() override;
    void finishChange() override;
    void undo() override;
    void redo() override;
    std::vector<MenuItem> paramMenu(uint32_t id) override;
    void grabFocus() override;
    bool hasFocus() const override;
    void returnFocus() override;
    void requestPaste() override;
    void endChange();
    void storeUserSize(double width, double height);
    bool browserOpen() const;

    Plugin* plugin_;
    View view_;
    double displayScale_;  // the screen's: the scale is the zoom times this
    double scale_;
    std::unique_ptr<DpiWatch> dpiWatch_;
    platform::PixelSize limit_;  // the largest pixel size: the screen's work area
    PuglWorld* world_ = nullptr;
    PuglView* puglView_ = nullptr;
    NVGcontext* vg_ = nullptr;
    bool realized_ = false;
    double lastFrameTime_ = 0.0;
    Picture picture_;
    std::optional<Rect> frameArea_;  // what the frame asked for redraws (none: all)
    bool framePosted_ = false;       // the next expose is the frame asked for
    double frameStart_ = 0.0;
    bool frameOpen_ = false;  // drawn, its swap not yet timed
    double drawTime_ = 0.0;
    bool drawTimeSet_ = false;
    unsigned frameDivider_ = 1;
    double secondStart_ = 0.0;
    int framesThisSecond_ = 0;
    int busiestSecond_ = 0;
    ShotSchedule shots_;
    uint32_t viewGeneration_ = 0;
    std::vector<double> lastValues_;
    std::vector<double> lastOffsets_;  // the host's modulation, which knobs show too
    uint32_t lastIndications_ = 0;     // the plug-in's count of the host's indications
    BrowserState browserState_;
    std::unique_ptr<FileDrop> dropRegistration_;
    unsigned tickCount_ = 0;
    bool hadFocus_ = false;
    bool ticking_ = false;  // inside tick's event processing
    EditorInput input_;
};

// The editor factory a product installs as its Plugin::editorFactory.
std::unique_ptr<Editor> createWindow(Plugin& plugin, double zoom);

}  // namespace kit::ui
