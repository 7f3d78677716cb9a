// kit::ui::PresetBar: the strip for handling settings. Arrows step through
// the presets, the name field opens the preset browser, Save stores the
// setting under a typed name, Undo and Redo walk the change history, A/B and
// Copy compare two settings, Dice and Mutate change the setting at random.
// It shows the plug-in's current values every frame and keeps none itself,
// apart from a notice when a Save failed or cut the typed name.
#pragma once

#include "kit/ui/toolkit/notice.h"
#include "kit/ui/toolkit/widget.h"

#include <optional>

namespace kit {
class Plugin;
}

namespace kit::ui {

class View;

class PresetBar final : public Widget {
  public:
    enum class Element { Previous, Next, Save, Undo, Redo, AB, Copy, Dice, Mutate, Name };

    PresetBar(Plugin& plugin, View& view, bool& browserOpen, Rect bounds);

    // The box of an element; none for Dice and Mutate when the product
    // cannot randomise.
    std::optional<Rect> box(Element element) const;
    // Loads the preset `direction` (-1 or +1) away from the current one.
    void stepPreset(int direction);

    // What the last Save said, shown over the arrows and the name field.
    const Notice& notice() const { return notice_; }

    void draw(NVGcontext* vg) override;
    void tick(double dt) override { notice_.tick(dt); }
    bool animating() const override { return notice_.shown(); }
    std::optional<Help> help() const override;
    void press(Point pos, bool fine) override;
    std::vector<FocusStop> focusStops() const override;
    void hover(Point pos) override { pointer_ = pos; }
    bool editableAt(Point pos) const override;
    std::string editText() const override;
    void commitEdit(std::string_view text) override;

  private:
    bool hot(Rect r) const { return hovered && r.contains(pointer_); }
    void drawNameField(NVGcontext* vg, Rect field) const;
    void drawModifiedName(NVGcontext* vg, Rect field, const std::string& name) const;

    Plugin* plugin_;
    View* view_;
    bool* browserOpen_;
    Point pointer_;
    Notice notice_;
};

}  // namespace kit::ui
