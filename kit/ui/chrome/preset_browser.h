// kit::ui::PresetBrowser: the overlay below the header that lists every
// preset, factory and user, grouped by category in columns. A click loads a
// preset and leaves the browser open; the star beside a name makes it a
// favourite (a star that cannot be written says so beside the search field;
// stars set by other instances show within a frame). A search field and chips narrow the list, the
// wheel scrolls it sideways by whole columns, Up and Down step through it, Escape closes it.
#pragma once

#include "kit/presets/preset_library.h"
#include "kit/ui/chrome/browser_state.h"
#include "kit/ui/toolkit/notice.h"
#include "kit/ui/toolkit/widget.h"

#include <string>
#include <vector>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

class PresetBrowser final : public Widget {
  public:
    struct Chip {
        Rect box;
        std::string label;
        std::string value;  // the category it chooses; empty for "All"
        bool isFavourites = false;
    };
    struct Row {
        enum class Kind { Preset, Header, Empty };
        Kind kind = Kind::Empty;
        std::string text;  // the preset's name or the header's category
        bool favourite = false;
    };

    PresetBrowser(Plugin& plugin, View& view, BrowserState& state, Rect bounds);

    // ---- layout (the chips as of the last frame, press, key or wheel) -----
    Rect searchField() const;
    Rect closeButton() const;
    const std::vector<Chip>& chips() const { return chips_; }
    int rowsPerColumn() const;
    int columnsInView() const;
    Rect rowBox(size_t index) const;
    // The filtered list with its header rows, as the browser lays it out.
    std::vector<Row> rows() const;
    std::vector<PresetEntry> filtered() const;

    void stepBrowser(int direction);

    void draw(NVGcontext* vg) override;
    void tick(double dt) override;
    // While open: a notice shows, or another instance changed the stars.
    bool animating() const override;
    const Notice& notice() const { return notice_; }
    bool interactive() const override { return state_->open; }
    std::optional<Help> help() const override;
    void press(Point pos, bool fine) override;
    bool editableAt(Point pos) const override { return searchField().contains(pos); }
    void scroll(float amount, bool fine) override;
    void hover(Point pos) override { pointer_ = pos; }
    std::string editText() const override { return state_->search; }
    void commitEdit(std::string_view text) override;
    bool capturesKeys() const override { return state_->open; }
    void keyCommand(KeyCommand command) override;

  private:
    void refreshList();
    void act(Point pos, bool fine);
    void layoutChips();
    float listTop() const;
    float listBottom() const { return bounds.y + bounds.h - kMargin; }
    float columnWidth() const;
    int lastColumn(size_t rowCount) const;
    bool hot(Rect r) const { return hovered && r.contains(pointer_); }
    void drawRows(NVGcontext* vg, const std::vector<Row>& rows) const;

    static constexpr float kMargin = 16.0f;

    Plugin* plugin_;
    View* view_;
    BrowserState* state_;
    std::vector<PresetEntry> entries_;
    bool wasOpen_ = false;
    std::vector<Chip> chips_;
    Point pointer_;
    Notice notice_;
};

}  // namespace kit::ui
