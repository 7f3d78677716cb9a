// kit::ui::KeyboardFocus: the control Tab and Shift+Tab move to, shown by a
// ring. The stops are every interactive widget's focus stops in reading
// order, top to bottom and left to right; the focus remembers its widget and
// stop, and is gone once the widget no longer offers that stop.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <cstddef>
#include <optional>

struct NVGcontext;

namespace kit::ui {

class View;

struct Focused {
    Widget* widget = nullptr;
    size_t index = 0;
    FocusStop stop;
};

class KeyboardFocus {
  public:
    // The next stop (+1) or the one before (-1), round the end; from none,
    // the first or the last. False when the view has no stop at all.
    bool move(const View& view, int direction);
    void clear() { widget_ = nullptr; }
    std::optional<Focused> current(const View& view) const;
    // The ring around the focused stop.
    void draw(NVGcontext* vg, const View& view) const;

  private:
    const Widget* widget_ = nullptr;
    size_t index_ = 0;
};

}  // namespace kit::ui
