// kit::ui::Notice: one line a widget shows for a few seconds in place of its
// own content, to say that what the user asked for failed or came out other
// than typed (a file not written, a name cut). The widget ticks it, animates
// while it shows and clears it at the user's next press.
#pragma once

#include "kit/ui/toolkit/geometry.h"

#include <string>

struct NVGcontext;

namespace kit::ui {

class Notice {
  public:
    static constexpr double kSeconds = 6.0;

    // A fault shows in the fault colour, anything else in secondary text.
    void show(std::string text, bool fault);
    void clear() { text_.clear(); }
    bool shown() const { return !text_.empty(); }
    const std::string& text() const { return text_; }
    void tick(double dt);
    // A panel over `box` with the text on it, cut off at its edge.
    void draw(NVGcontext* vg, Rect box) const;

  private:
    std::string text_;
    bool fault_ = false;
    double left_ = 0.0;
};

}  // namespace kit::ui
