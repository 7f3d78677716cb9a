/*
 * Turns window events, given in pixels, into calls on the View and requests to the host. Pointer,
 * scroll, key and focus handlers mark the editor dirty, act, then finish with applyFocusRule,
 * which hands the keyboard back once nothing here needs it. A left press starts either a grip drag
 * or a bracketed change, and resizing_ carries that choice to the release, which must end the same
 * one. Typed characters come through text and pasted ones through paste, while key deals in
 * shortcuts, focus moves and commands.
 */
#include "kit/ui/toolkit/editor_input.h"

#include "kit/ui/platform/pugl.h"
#include "kit/ui/toolkit/view.h"

#include <cmath>
#include <utility>

namespace kit::ui {
namespace {

constexpr double kDoubleClickTime = 0.35;
constexpr float kDoubleClickDistance = 4.0f;
constexpr float kGrip = kGripSize;

// Only these keys mean something to an entry or key owner as commands; the rest give nullopt and
// are dropped by key().
std::optional<KeyCommand> commandFor(uint32_t key) {
    switch (key) {
        case PUGL_KEY_BACKSPACE:
            return KeyCommand::Backspace;
        case '\t':
            return KeyCommand::Tab;
        case '\r':
        case '\n':
            return KeyCommand::Enter;
        case PUGL_KEY_ESCAPE:
            return KeyCommand::Escape;
        case PUGL_KEY_UP:
            return KeyCommand::Up;
        case PUGL_KEY_DOWN:
            return KeyCommand::Down;
        default:
            return std::nullopt;
    }
}

}  // namespace

Point EditorInput::toView(double x, double y) const {
    return {static_cast<float>(x / scale), static_cast<float>(y / scale)};
}

void EditorInput::pointerMove(double x, double y, Modifiers mods) {
    dirty = true;
    const Point p = toView(x, y);
    if (resizing_) {
        // The offset noted at the press keeps the corner at the same distance from the pointer. At
        // scale 2 and width 400, a press at pixel 792 is 396 units, offset 4; moving to pixel 892
        // asks for (446 + 4) * 2 = 900 pixels. Negative sizes are raised to 0 first, as casting
        // them to unsigned is undefined.
        host_.requestResize(
            static_cast<uint32_t>(std::max(0.0, std::round((p.x + gripOffset_.x) * scale))),
            static_cast<uint32_t>(std::max(0.0, std::round((p.y + gripOffset_.y) * scale))));
    } else {
        view_.pointerMove(p, mods.fine());
    }
    applyFocusRule();
}

void EditorInput::pointerLeft() {
    dirty = true;
    view_.pointerLeft();
    applyFocusRule();
}

void EditorInput::buttonPress(Button button, double x, double y, double time, Modifiers mods) {
    dirty = true;
    view_.focus.clear();  // the pointer takes over
    if (button == Button::Left) {
        const Point p = toView(x, y);
        const Size size = view_.size();
        if (host_.resizable() && p.x >= size.width - kGrip && p.x < size.width &&
            p.y >= size.height - kGrip && p.y < size.height) {
            // A grip press reaches neither the View nor beginChange, so the release must skip
            // their counterparts too.
            resizing_ = true;
            gripOffset_ = {size.width - p.x, size.height - p.y};
        } else {
            // Both axes and the time must be inside the limits. Presses at 1.00 s and 1.30 s, 3
            // units apart, make a double click; the stored time then becomes -1, so a third press
            // at 1.50 s counts as a single one again.
            const bool isDouble = lastPressTime_ >= 0.0 &&
                                  time - lastPressTime_ < kDoubleClickTime &&
                                  std::fabs(p.x - lastPressPos_.x) < kDoubleClickDistance &&
                                  std::fabs(p.y - lastPressPos_.y) < kDoubleClickDistance;
            lastPressTime_ = isDouble ? -1.0 : time;
            lastPressPos_ = p;
            host_.beginChange();
            // Must come before the focus test below, since this press may be what opens an entry
            // or sets a key owner.
            view_.press(p, mods.fine(), isDouble);
            // Asked afresh: a host or window manager may have taken the
            // focus back since the last grab.
            if ((view_.editing() || view_.keyOwner()) && (!focusGrabbed_ || !host_.hasFocus())) {
                host_.grabFocus();
                focusGrabbed_ = true;
            }
        }
    }
    applyFocusRule();
}

void EditorInput::buttonRelease(Button button, double x, double y, Modifiers mods) {
    dirty = true;
    if (button == Button::Left) {
        if (resizing_) {
            resizing_ = false;
        } else {
            // The View releases before the bracket closes, so a change made on release still
            // belongs to the press that began it.
            view_.release();
            host_.finishChange();
        }
    } else if (button == Button::Right) {
        // The old menu goes and the View gets the new position before it is asked for a parameter:
        // a widget such as KeyRow answers from its last hover position.
        const Point p = toView(x, y);
        view_.closeMenu();
        view_.pointerMove(p, mods.fine());
        if (const auto id = view_.parameterAt(p)) {
            std::vector<MenuItem> items = host_.paramMenu(*id);
            // With no items no menu opens and the keyboard focus stays where it is.
            if (!items.empty()) {
                view_.openMenu(std::move(items), p);
                host_.grabFocus();
                focusGrabbed_ = true;
            }
        }
    }
    applyFocusRule();
}

void EditorInput::scroll(double x, double y, double dy, Modifiers mods) {
    dirty = true;
    view_.scroll(toView(x, y), static_cast<float>(dy), mods.fine());
    applyFocusRule();
}

// A key is offered in turn to the Ctrl shortcuts, the focused control, Escape for menu and help,
// and last to the View as a command. The first taker sets handled and ends the search.
void EditorInput::key(uint32_t key, Modifiers mods) {
    dirty = true;
    // A new stroke cancels a pending skip; focusKey may set it again further down for this same
    // stroke.
    skipSpace_ = false;
    const bool editing = view_.editing() != nullptr;
    // The entry the browser keeps open while it shows leaves the shortcuts be.
    const bool shortcuts = !editing || view_.editing()->capturesKeys();
    bool handled = false;
    if (mods.ctrl) {
        // Ctrl+Shift+Z may arrive as 'Z' (90 - 65 + 97 = 122, 'z'), so letters are folded to lower
        // case and Shift is read from mods.
        if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
        if (editing && key == 'v') {
            host_.requestPaste();
            handled = true;
        } else if (shortcuts) {
            if (key == 'z' && !mods.shift)
                host_.undo();
            else if (key == 'z' || key == 'y')
                host_.redo();
            // While shortcuts apply, each Ctrl key counts as used, not just z and y, so Ctrl+Up
            // never becomes a command.
            handled = true;
        }
    }
    // A focused control gets keys only while no entry, menu, help mode or key owner has a claim on
    // them.
    if (!handled && !editing && !view_.menu() && !view_.helpMode && !view_.keyOwner())
        handled = focusKey(key, mods);
    if (!handled && !editing) {
        if (key == PUGL_KEY_ESCAPE && (view_.menu() || view_.helpMode)) {
            view_.closeMenu();
            view_.leaveHelp();
            handled = true;
        } else if (!view_.keyOwner()) {
            // Without a key owner the key ends here, so the command step below is reached only for
            // an open entry or a key owner.
            handled = true;
        }
    }
    if (!handled)
        if (const auto command = commandFor(key)) view_.keyCommand(*command);
    applyFocusRule();
}

// Tab and Shift+Tab move the keyboard focus; on a focused dial the arrow keys
// turn it as wheel notches do (Shift for fine), on a button or key Space and
// Enter click it; Escape leaves the focus. True when the key was used so.
bool EditorInput::focusKey(uint32_t key, Modifiers mods) {
    if (key == '\t') {
        // With no stop in the view, Tab is reported as unused and no focus is grabbed.
        if (!view_.focus.move(view_, mods.shift ? -1 : 1)) return false;
        if (!focusGrabbed_ || !host_.hasFocus()) {
            host_.grabFocus();
            focusGrabbed_ = true;
        }
        return true;
    }
    const std::optional<Focused> f = view_.focus.current(view_);
    if (!f) return false;
    if (key == PUGL_KEY_ESCAPE) {
        view_.focus.clear();
        return true;
    }
    if (f->stop.turns) {
        const float notches = key == PUGL_KEY_UP || key == PUGL_KEY_RIGHT    ? 1.0f
                              : key == PUGL_KEY_DOWN || key == PUGL_KEY_LEFT ? -1.0f
                                                                             : 0.0f;
        // Other keys leave a dial alone and keep the focus on it.
        if (notches == 0.0f) return false;
        f->widget->focusTurn(f->index, notches, mods.fine());
        return true;
    }
    if (key != ' ' && key != '\r' && key != '\n') return false;
    // The character the same stroke types next is not text for what it opens.
    skipSpace_ = key == ' ';
    // The click goes through the View at the stop's centre, inside the same change bracket as a
    // pointer click. The last press time is left alone, so keyboard clicks never add up to a
    // double click.
    const Rect r = f->stop.area;
    const Point centre{r.x + r.w / 2, r.y + r.h / 2};
    host_.beginChange();
    view_.press(centre, false, false);
    view_.release();
    host_.finishChange();
    return true;
}

void EditorInput::text(std::string_view utf8) {
    dirty = true;
    // The exchange clears the flag whatever the text is, so at most one text event is dropped, and
    // only if it is a single space.
    if (std::exchange(skipSpace_, false) && utf8 == " ") return;
    view_.textInput(utf8);
    applyFocusRule();
}

void EditorInput::paste(std::string_view utf8) {
    // The clipboard's text arrives some time after requestPaste; if the entry has closed by then,
    // the text is discarded.
    if (!view_.editing()) return;
    dirty = true;
    view_.textInput(utf8);
}

void EditorInput::focusLost() {
    dirty = true;
    // Cleared first, so applyFocusRule returns at once and does not hand back a focus that is
    // already gone.
    focusGrabbed_ = false;
    view_.focusLost(true);
    applyFocusRule();
}

// Gives the focus back only if it was grabbed here and no entry, menu, key owner or focused
// control still wants keys. The flag drops before the host is called, so one grab leads to one
// return.
void EditorInput::applyFocusRule() {
    if (!focusGrabbed_ || view_.editing() || view_.menu() || view_.keyOwner() ||
        view_.focus.current(view_))
        return;
    focusGrabbed_ = false;
    host_.returnFocus();
}

}  // namespace kit::ui
