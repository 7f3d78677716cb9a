// kit::ui::View: the editor's widgets in one flat, ordered list, and the
// interaction state that spans them (capture, hover, text entry, help mode,
// the popup menu, dragged files, offscreen layers). Positions are in view
// units; drawing goes first to last, hit testing last to first.
#pragma once

#include "kit/ui/toolkit/geometry.h"
#include "kit/ui/toolkit/keyboard_focus.h"
#include "kit/ui/platform/layer.h"
#include "kit/ui/toolkit/popup_menu.h"
#include "kit/ui/toolkit/text_entry.h"
#include "kit/ui/toolkit/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct NVGcontext;

namespace kit::ui {

class View {
  public:
    View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();

    // ---- building ----------------------------------------------------------
    template <class W>
    W* add(std::unique_ptr<W> widget) {
        W* raw = widget.get();
        widgets_.push_back(std::move(widget));
        return raw;
    }
    // The next offscreen layer of the pool (kept across resets, same order).
    Layer* layer();
    Size size() const { return size_; }
    const std::vector<std::unique_ptr<Widget>>& widgets() const { return widgets_; }

    // Shown by help mode's general card.
    std::string productName, productDescription, version, wordmark;
    // Help mode; the Header's help button toggles it.
    bool helpMode = false;
    // Help for a part of the editor that is no widget (the zoom button, the
    // grip): help mode finds these before the widgets; a reset removes them.
    void addHelpSpot(Rect area, Help help);
    const std::vector<std::unique_ptr<Widget>>& helpSpots() const { return helpSpots_; }
    // Measures menu rows; the Window supplies one backed by its NanoVG context.
    TextMeasure measureText;
    // The zoom the editor is drawn at for a zoom the plug-in holds: lower where
    // the screen is too small for it. The Window supplies it; without one
    // every zoom fits.
    std::function<double(double)> fittingZoom;

    // ---- events from the Window ------------------------------------------
    void pointerMove(Point pos, bool fine);
    void pointerLeft();
    void press(Point pos, bool fine, bool doubleClick);
    void release();
    void scroll(Point pos, float dy, bool fine);
    void textInput(std::string_view utf8);
    void keyCommand(KeyCommand command);
    Widget* keyOwner() const;
    void focusLost(bool commit);
    std::optional<uint32_t> parameterAt(Point pos) const;
    void openMenu(std::vector<MenuItem> items, Point pos);
    void closeMenu();
    void leaveHelp();
    // Commits a running entry, closes the menu, deletes every widget.
    void reset(Size size);
    bool animating() const;

    // The control Tab moves to; a reset clears it.
    KeyboardFocus focus;

    // ---- text entry ----------------------------------------------------------
    void edit(Widget* widget);
    Widget* editing() const { return entry_.widget; }
    const TextEntry& entry() const { return entry_; }

    // ---- files dragged over the editor -------------------------------------
    bool filesOver(Point pos, Paths paths);
    void filesLeft();
    bool dropFiles(Point pos, Paths paths);

    // ---- state ---------------------------------------------------------------
    Widget* widgetAt(Point pos) const;
    Widget* helpWidgetAt(Point pos) const;
    Widget* pressed() const { return pressed_; }
    Widget* hovered() const { return hovered_; }
    Widget* helpTarget() const { return helpTarget_; }
    Widget* fileTarget() const { return fileTarget_; }
    const PopupMenu* menu() const { return menu_.get(); }

    // ---- drawing (the editor's GL context current) -------------------------
    void prerender(NVGcontext* vg, float scale, double dt);
    void tick(double dt);
    // Every widget reaching into `area` (all of them without one) in order,
    // then help mode's and the menu's overlays.
    void draw(NVGcontext* vg, std::optional<Rect> area = std::nullopt);
    // The same in two parts around `split`, a widget with a backdrop: the
    // widgets before it and its backdrop, then its foreground, the widgets
    // after it and the overlays.
    void drawBeneath(NVGcontext* vg, Rect area, const Widget& split);
    void drawOver(NVGcontext* vg, Rect area, const Widget& split);
    // The first widget reaching into `area` with a backdrop, if any, its
    // backdrop put in `backdrop`.
    const Widget* backdropIn(Rect area, Backdrop* backdrop) const;
    // The smallest rectangle around every animating widget; none while
    // nothing animates.
    std::optional<Rect> animatingArea() const;
    void releaseLayers();

  private:
    void drawOverlays(NVGcontext* vg);
    void endEdit(bool commit);
    void setHovered(Widget* w);
    void releaseCapture();
    Widget* fileTargetFor(Point pos, Paths paths) const;

    Size size_;
    std::vector<std::unique_ptr<Widget>> widgets_;
    std::vector<std::unique_ptr<Widget>> helpSpots_;
    std::vector<std::unique_ptr<Layer>> layers_;
    size_t layersUsed_ = 0;
    Widget* pressed_ = nullptr;
    Widget* hovered_ = nullptr;
    std::unique_ptr<PopupMenu> menu_;
    Widget* helpTarget_ = nullptr;
    Widget* fileTarget_ = nullptr;
    TextEntry entry_;
};

}  // namespace kit::ui
