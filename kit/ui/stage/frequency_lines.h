// kit::ui::FrequencyLines: vertical lines over the stage at frequencies on
// its axis. A line bound to a frequency parameter follows that parameter and
// shows its value beside the label while pointed at or dragged; it can be
// dragged sideways to set it (in fine steps with Shift or Ctrl), stepped with
// the wheel, double-clicked to type a value and right-clicked for its menu.
// A line without a parameter is a fixed grey mark.
#pragma once

#include "kit/ui/toolkit/text_entry.h"
#include "kit/ui/toolkit/widget.h"

#include <nanovg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {
class Plugin;
struct ParamInfo;
}  // namespace kit

namespace kit::ui {

struct LineSpec {
    int32_t paramId = -1;  // -1: a mark at `freq`
    double freq = 0.0;     // Hz, for a mark
    std::string label;
    std::function<bool()> visible;     // absent: always shown
    std::function<NVGcolor()> colour;  // absent: the accent
};

class FrequencyLines : public Widget {
  public:
    FrequencyLines(Plugin& plugin, Rect bounds, std::vector<LineSpec> lines);

    void draw(NVGcontext* vg) override;
    std::optional<uint32_t> parameter() const override;
    std::optional<Help> help() const override;
    // Only where a line can be picked: elsewhere the stage below explains itself.
    bool helpAt(Point pos) const override { return lineAt(pos.x) >= 0; }
    void press(Point pos, bool fine) override;
    void drag(Point pos, bool fine) override;
    void release() override;
    void scroll(float dy, bool fine) override;
    // Each line with a parameter, at its handle and label.
    std::vector<FocusStop> focusStops() const override;
    void focusTurn(size_t stop, float notches, bool fine) override;
    void hover(Point pos) override;
    // A double click on the line the first click picked; while typing, the entry's box.
    bool editableAt(Point pos) const override;
    std::string editText() const override;
    void commitEdit(std::string_view text) override;

    // The line within 6 units of x (the nearest; the later of equals), or -1.
    int lineAt(float x) const;
    int dragIndex() const { return dragIndex_; }
    // Where the last draw put the value entry (empty while nothing is typed).
    Rect entryBox() const { return entryBox_; }

    // The view's text entry, for the selection shown while a typed character
    // would replace the proposed text.
    const TextEntry* entry = nullptr;
    // Where the handle, the label and the value must not go: buttons and text
    // lying over the stage's top edge. A line whose handle or label would lie on
    // one has them below it.
    std::vector<Rect> keepClear;
    // Where the last draw put line i's handle and label (empty when not drawn).
    Rect handleBox(size_t i) const { return i < tops_.size() ? tops_[i].handle : Rect{}; }
    Rect labelBox(size_t i) const { return i < tops_.size() ? tops_[i].label : Rect{}; }

  private:
    double frequency(const LineSpec& line) const;
    const ParamInfo* infoOf(int line) const;
    int pointedLine() const;
    float xOf(double f) const;
    struct Top {
        Rect handle, label;
    };
    Top topOf(NVGcontext* vg, const LineSpec& line, float x) const;
    bool clear(Rect r) const;
    void drawValue(NVGcontext* vg, int line, const Top& top, float x, NVGcolor ink);

    Plugin& plugin_;
    std::vector<LineSpec> lines_;
    int dragIndex_ = -1;
    int pressIndex_ = -1;  // the line the last press picked; a double click types its value
    Point hoverPos_;
    int wheelLine_ = -1;  // the line the wheel turns while the pointer stays where it was
    Point lastPointer_;   // of the last press or drag
    Rect entryBox_;
    std::vector<Top> tops_;  // of the last draw
};

}  // namespace kit::ui
