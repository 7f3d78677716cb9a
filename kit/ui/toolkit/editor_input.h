// The Window's input rules, apart from the windowing layer: pixel positions to
// view units, the resize grip, double clicks, change brackets around presses,
// undo and redo keys, paste, Escape, the parameter menu and the focus rule.
#pragma once

#include "kit/ui/toolkit/geometry.h"
#include "kit/ui/toolkit/menu_item.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit::ui {

class View;

// The resize grip: the square of this side in the editor's bottom-right corner.
inline constexpr float kGripSize = 16.0f;

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool fine() const { return shift || ctrl; }
};

enum class Button { Left, Middle, Right, Other };

// What the input rules ask of the window and the plug-in.
class InputHost {
  public:
    virtual ~InputHost() = default;
    virtual bool resizable() const = 0;
    virtual void beginChange() = 0;
    virtual void finishChange() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Grip drags: the wanted size in pixels.
    virtual void requestResize(uint32_t width, uint32_t height) = 0;
    virtual std::vector<MenuItem> paramMenu(uint32_t id) = 0;
    virtual void grabFocus() = 0;
    // Whether the editor's window holds the keyboard focus now (hosts that
    // cannot tell say yes).
    virtual bool hasFocus() const { return true; }
    // Gives the keyboard focus back to the host window when the editor has it.
    virtual void returnFocus() = 0;
    // Asks for the clipboard's text; it arrives through EditorInput::paste.
    virtual void requestPaste() = 0;
};

class EditorInput {
  public:
    EditorInput(View& view, InputHost& host) : view_(view), host_(host) {}

    double scale = 1.0;  // pixels per view unit
    bool dirty = false;  // something may look different: draw a frame

    // Positions in pixels, times in seconds. Keys: the unshifted character,
    // or Pugl's code for special keys.
    void pointerMove(double x, double y, Modifiers mods);
    void pointerLeft();
    void buttonPress(Button button, double x, double y, double time, Modifiers mods);
    void buttonRelease(Button button, double x, double y, Modifiers mods);
    void scroll(double x, double y, double dy, Modifiers mods);
    void key(uint32_t key, Modifiers mods);
    void text(std::string_view utf8);
    void paste(std::string_view utf8);
    void focusLost();

    bool resizing() const { return resizing_; }
    bool focusGrabbed() const { return focusGrabbed_; }

  private:
    Point toView(double x, double y) const;
    void applyFocusRule();
    bool focusKey(uint32_t key, Modifiers mods);

    View& view_;
    InputHost& host_;
    double lastPressTime_ = -1.0;
    Point lastPressPos_;
    bool resizing_ = false;
    Point gripOffset_;
    bool focusGrabbed_ = false;
    bool skipSpace_ = false;  // Space pressed a focused control: its text is not typed
};

}  // namespace kit::ui
