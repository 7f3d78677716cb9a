// kit::ui::Widget: one element of the editor. The View owns widgets in one
// flat list and calls these operations; derived widgets override what they
// need. The order of the virtual operations is part of the contract.
#pragma once

#include "kit/ui/toolkit/geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct NVGcontext;

namespace kit::ui {

struct Help {
    std::string title;
    std::string text;
};

struct EditLimits {
    std::size_t maxLength = 16;
    bool decimalPoint = true;  // a typed "," becomes "."
    bool multiline = false;    // typed newlines stay in the text
};

enum class KeyCommand : int { Enter = 0, Tab = 1, Escape = 2, Backspace = 3, Up = 4, Down = 5 };

struct DragPayload {
    std::string kind;
    int64_t value = 0;
    std::string label;
};

using Paths = std::span<const std::string>;

// A place the keyboard focus stops at: a dial the arrow keys turn (a knob, a
// line), or a button or key that Space and Enter press as a click would.
struct FocusStop {
    Rect area;
    bool turns = false;
};

class Layer;

// A layer whose pixels a widget shows as they are, one layer pixel to one
// window pixel, everywhere in `inside` (view units, on whole pixels); the
// whole layer lies at `at`.
struct Backdrop {
    const Layer* layer = nullptr;
    Rect at;
    Rect inside;
};

class Widget {
  public:
    Rect bounds;
    bool hovered = false;               // written by the View only
    bool pressed = false;               // holds the pointer capture; written by the View only
    bool fileHover = false;             // dragged files would land here
    bool payloadHover = false;          // reserved for drag payloads
    std::string* editBuffer = nullptr;  // the View's edit text while this widget is edited

    virtual ~Widget() = default;
    virtual void draw(NVGcontext* vg) = 0;
    // A widget with a backdrop draws in two steps, drawBackdrop then
    // drawForeground; the window may copy the backdrop's pixels instead of
    // drawing them where they show unchanged.
    virtual std::optional<Backdrop> backdrop() const { return std::nullopt; }
    virtual void drawBackdrop(NVGcontext* /*vg*/) {}
    virtual void drawForeground(NVGcontext* /*vg*/) {}
    virtual void prerender(NVGcontext* /*vg*/, float /*scale*/, double /*dt*/) {}
    virtual void tick(double /*dt*/) {}
    virtual bool animating() const { return false; }
    virtual bool interactive() const { return true; }
    virtual std::optional<uint32_t> parameter() const { return std::nullopt; }
    virtual std::optional<Help> help() const { return std::nullopt; }
    // Where in its bounds the widget's help applies; elsewhere help mode
    // explains what lies below it.
    virtual bool helpAt(Point /*pos*/) const { return true; }
    virtual void press(Point /*pos*/, bool /*fine*/) {}
    virtual void drag(Point /*pos*/, bool /*fine*/) {}
    virtual void release() {}
    // The second press of a double click; false for a widget with no use for
    // one, which then gets it as a press of its own.
    virtual bool doubleClick() { return false; }
    virtual void scroll(float /*dy*/, bool /*fine*/) {}
    virtual void hover(Point /*pos*/) {}
    virtual bool editableAt(Point /*pos*/) const { return false; }
    virtual std::string editText() const { return {}; }
    virtual EditLimits editLimits() const { return {}; }
    virtual void commitEdit(std::string_view /*text*/) {}
    virtual bool acceptsFilesAt(Paths /*paths*/) const { return false; }
    virtual bool acceptsFiles(Paths /*paths*/) const { return false; }
    virtual void dropFiles(Paths /*paths*/) {}
    virtual bool capturesKeys() const { return false; }
    virtual void keyCommand(KeyCommand /*command*/) {}
    virtual std::optional<DragPayload> dragPayload() const { return std::nullopt; }
    virtual bool acceptsPayload(const DragPayload& /*payload*/) const { return false; }
    virtual void dropPayload(const DragPayload& /*payload*/) {}

    // The places Tab stops at in this widget, in its own order.
    virtual std::vector<FocusStop> focusStops() const { return {}; }
    // An arrow key on a dial stop: `notches` as the wheel would turn it.
    virtual void focusTurn(size_t /*stop*/, float notches, bool fine) { scroll(notches, fine); }
};

}  // namespace kit::ui
