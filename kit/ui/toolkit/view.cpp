/*
 * Routes pointer, key and file-drag events to the widgets in the list and draws that list in
 * order. A press is offered to the running text entry, the open menu, help mode and then the
 * widget under it, which holds the capture until release. The pointers for capture, hover, help
 * and dragged files refer to widgets owned by the lists, so reset() clears them along with the
 * widgets. One text entry runs at a time: edit() ends the previous one and lends the widget the
 * shared text, and endEdit() takes it back before committing.
 */
#include "kit/ui/toolkit/view.h"

#include "kit/ui/toolkit/help.h"
#include "kit/ui/toolkit/help_spot.h"

#include <nanovg.h>

namespace kit::ui {

View::View() = default;
View::~View() = default;

// Hands out pooled layers in the order they are asked for and grows the pool only when all are
// taken. reset() just sets the count to 0, so a rebuild that asks for 3 layers after one that
// asked for 5 gets the first 3 again.
Layer* View::layer() {
    if (layersUsed_ == layers_.size()) layers_.push_back(std::make_unique<Layer>());
    return layers_[layersUsed_++].get();
}

Widget* View::widgetAt(Point pos) const {
    // Backwards, so that of overlapping widgets the one drawn last, on top, wins; a
    // non-interactive one lets the pointer through.
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it)
        if ((*it)->interactive() && (*it)->bounds.contains(pos)) return it->get();
    return nullptr;
}

void View::addHelpSpot(Rect area, Help help) {
    helpSpots_.push_back(std::make_unique<HelpSpot>(area, std::move(help)));
}

Widget* View::helpWidgetAt(Point pos) const {
    for (const auto& spot : helpSpots_)
        if (spot->bounds.contains(pos)) return spot.get();
    // Unlike widgetAt(), this also finds non-interactive widgets, and passes over those without
    // help at this point.
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it)
        if ((*it)->bounds.contains(pos) && (*it)->helpAt(pos) && (*it)->help()) return it->get();
    return nullptr;
}

void View::setHovered(Widget* w) {
    if (hovered_ == w) return;
    if (hovered_) hovered_->hovered = false;
    hovered_ = w;
    if (hovered_) hovered_->hovered = true;
}

void View::releaseCapture() {
    if (!pressed_) return;
    Widget* w = pressed_;
    // Cleared before the call, so a release handler that comes back into the View, for example
    // through openMenu(), finds no capture and is not released twice.
    pressed_ = nullptr;
    w->pressed = false;
    w->release();
}

void View::pointerMove(Point pos, bool fine) {
    if (menu_) {
        menu_->hover(pos);
        return;
    }
    // A captured drag goes on outside the widget's bounds, and the hover stays as it was
    // meanwhile.
    if (pressed_) {
        pressed_->drag(pos, fine);
        return;
    }
    if (helpMode) helpTarget_ = helpWidgetAt(pos);
    setHovered(widgetAt(pos));
    if (hovered_) hovered_->hover(pos);
}

void View::pointerLeft() {
    if (!pressed_) setHovered(nullptr);
}

void View::press(Point pos, bool fine, bool doubleClick) {
    if (entry_.widget) {
        Widget* under = widgetAt(pos);
        // A click inside the field being edited leaves the entry running.
        if (under == entry_.widget && under->editableAt(pos)) return;
        // The entry of a panel that holds the keys (the browser's search) does
        // not swallow the click that ends it.
        const bool goesOn = entry_.widget->capturesKeys();
        // The commit runs widget code that may change the answer, so goesOn is read before it.
        endEdit(true);
        if (!goesOn) return;
    }
    // An open menu takes the press wherever it lands; click() tells whether the menu is done.
    if (menu_) {
        if (menu_->click(pos)) menu_.reset();
        return;
    }
    Widget* w = widgetAt(pos);
    // In help mode a widget with help is explained, not operated, while one without help still
    // gets its press. A press where nothing has help ends the mode.
    if (helpMode && (!w || w->help())) {
        if (!helpWidgetAt(pos)) leaveHelp();
        return;
    }
    if (!w) return;
    // Editing starts without a capture, so the widget gets no release() for this press.
    if (doubleClick && w->editableAt(pos)) {
        edit(w);
        return;
    }
    pressed_ = w;
    w->pressed = true;
    // The capture is already set, so release() follows whether the widget used the double click or
    // took it as a plain press.
    if (!doubleClick || !w->doubleClick()) w->press(pos, fine);
}

void View::release() {
    releaseCapture();
}

void View::scroll(Point pos, float dy, bool fine) {
    if (menu_ || helpMode) return;
    if (Widget* w = widgetAt(pos)) w->scroll(dy, fine);
}

// Null only ends the running entry. The widget's editBuffer points into entry_ until endEdit()
// clears it.
void View::edit(Widget* w) {
    endEdit(true);
    if (!w) return;
    entry_.text = w->editText();
    entry_.limits = w->editLimits();
    entry_.replaceOnType = true;
    entry_.widget = w;
    w->editBuffer = &entry_.text;
}

void View::endEdit(bool commit) {
    Widget* w = entry_.widget;
    if (!w) return;
    // The entry is over before commitEdit() runs, so a commit that leads back to edit() or reset()
    // does not commit the same text again.
    entry_.widget = nullptr;
    w->editBuffer = nullptr;
    if (commit) w->commitEdit(entry_.text);
}

void View::textInput(std::string_view utf8) {
    if (entry_.widget) entry_.type(utf8);
}

void View::keyCommand(KeyCommand cmd) {
    if (entry_.widget) {
        switch (cmd) {
            case KeyCommand::Enter:
            case KeyCommand::Tab:
                endEdit(true);
                return;
            case KeyCommand::Escape: {
                // Escape in the key owner's own entry before anything was
                // typed there also reaches the owner (it closes the browser).
                Widget* w = entry_.widget;
                // Read before the entry ends. endEdit(false) calls no widget code, so w is still
                // valid for the key command after it.
                const bool untouched = entry_.replaceOnType;
                endEdit(false);
                if (untouched && w->capturesKeys()) w->keyCommand(cmd);
                return;
            }
            case KeyCommand::Backspace:
                entry_.backspace();
                return;
            // The arrow keys are not used by the entry and go on to the key owner.
            default:
                break;
        }
    }
    if (Widget* owner = keyOwner()) owner->keyCommand(cmd);
}

Widget* View::keyOwner() const {
    for (const auto& w : widgets_)
        if (w->capturesKeys()) return w.get();
    return nullptr;
}

void View::focusLost(bool commit) {
    endEdit(commit);
}

std::optional<uint32_t> View::parameterAt(Point pos) const {
    const Widget* w = widgetAt(pos);
    return w ? w->parameter() : std::nullopt;
}

void View::openMenu(std::vector<MenuItem> items, Point pos) {
    // Entry, capture and hover end first, because the menu takes over pointer moves and presses
    // from here on.
    endEdit(true);
    releaseCapture();
    setHovered(nullptr);
    menu_ = std::make_unique<PopupMenu>(std::move(items), pos, size_, measureText);
}

void View::closeMenu() {
    menu_.reset();
}

void View::leaveHelp() {
    helpMode = false;
    helpTarget_ = nullptr;
}

void View::reset(Size size) {
    // First, since the commit needs the edited widget alive.
    endEdit(true);
    menu_.reset();
    helpTarget_ = pressed_ = hovered_ = fileTarget_ = nullptr;
    focus.clear();
    widgets_.clear();
    helpSpots_.clear();
    size_ = size;
    layersUsed_ = 0;
}

bool View::animating() const {
    return animatingArea().has_value();
}

// The widget under the pointer has first say for that spot; failing that, the topmost widget that
// takes such files from anywhere in the editor gets them.
Widget* View::fileTargetFor(Point pos, Paths paths) const {
    if (menu_ || helpMode) return nullptr;
    Widget* under = widgetAt(pos);
    if (under && under->acceptsFilesAt(paths)) return under;
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it)
        if ((*it)->acceptsFiles(paths)) return it->get();
    return nullptr;
}

bool View::filesOver(Point pos, Paths paths) {
    Widget* target = fileTargetFor(pos, paths);
    // Old mark off before new mark on, so a target that stays the same ends up marked.
    if (fileTarget_) fileTarget_->fileHover = false;
    fileTarget_ = target;
    if (fileTarget_) fileTarget_->fileHover = true;
    return fileTarget_ != nullptr;
}

void View::filesLeft() {
    if (fileTarget_) fileTarget_->fileHover = false;
    fileTarget_ = nullptr;
}

bool View::dropFiles(Point pos, Paths paths) {
    Widget* target = fileTargetFor(pos, paths);
    filesLeft();
    if (!target) return false;
    target->fileHover = false;
    // Last use of target, as handling the files may rebuild the view and delete it.
    target->dropFiles(paths);
    return true;
}

void View::prerender(NVGcontext* vg, float scale, double dt) {
    for (const auto& w : widgets_) w->prerender(vg, scale, dt);
}

void View::tick(double dt) {
    for (const auto& w : widgets_) w->tick(dt);
}

namespace {

// Keeps one widget's transform, scissor and styles from leaking into the next.
template <class Draw>
void drawSaved(NVGcontext* vg, Draw&& draw) {
    nvgSave(vg);
    draw();
    nvgRestore(vg);
}

}  // namespace

void View::draw(NVGcontext* vg, std::optional<Rect> area) {
    for (const auto& w : widgets_)
        if (!area || w->bounds.overlaps(*area)) drawSaved(vg, [&] { w->draw(vg); });
    drawOverlays(vg);
}

void View::drawBeneath(NVGcontext* vg, Rect area, const Widget& split) {
    for (const auto& w : widgets_) {
        if (w.get() == &split) {
            if (w->bounds.overlaps(area)) drawSaved(vg, [&] { w->drawBackdrop(vg); });
            return;
        }
        if (w->bounds.overlaps(area)) drawSaved(vg, [&] { w->draw(vg); });
    }
}

void View::drawOver(NVGcontext* vg, Rect area, const Widget& split) {
    bool after = false;
    for (const auto& w : widgets_) {
        if (w.get() == &split) {
            after = true;
            drawSaved(vg, [&] { w->drawForeground(vg); });
        } else if (after && w->bounds.overlaps(area)) {
            drawSaved(vg, [&] { w->draw(vg); });
        }
    }
    drawOverlays(vg);
}

// Later ones cover earlier ones: focus mark, help, menu. They are not limited to the redrawn area.
void View::drawOverlays(NVGcontext* vg) {
    drawSaved(vg, [&] { focus.draw(vg, *this); });
    if (helpMode) drawSaved(vg, [&] { drawHelpOverlay(vg, *this); });
    if (menu_) drawSaved(vg, [&] { menu_->draw(vg); });
}

const Widget* View::backdropIn(Rect area, Backdrop* backdrop) const {
    for (const auto& w : widgets_) {
        if (!w->bounds.overlaps(area)) continue;
        if (const std::optional<Backdrop> found = w->backdrop()) {
            *backdrop = *found;
            return w.get();
        }
    }
    return nullptr;
}

std::optional<Rect> View::animatingArea() const {
    std::optional<Rect> area;
    // Two animating widgets at x 0 to 10 and 30 to 40 give one area from 0 to 40, still gap
    // included.
    for (const auto& w : widgets_)
        if (w->animating()) area = area ? area->united(w->bounds) : w->bounds;
    return area;
}

void View::releaseLayers() {
    // Covers the whole pool, also layers not handed out since the last reset; the Layer objects
    // stay.
    for (const auto& l : layers_) l->release();
}

}  // namespace kit::ui
