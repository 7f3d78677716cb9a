/*
 * Lays out, draws and handles the row of preset controls. box is the single source of geometry:
 * drawing, pressing, focus stops and the editing test all ask it, so a control that is absent
 * there is absent everywhere. Presses are passed on to the plugin, except that Save starts a text
 * edit in the name field, which commitEdit finishes, and the name toggles the browser through a
 * flag owned elsewhere.
 */
#include "kit/ui/chrome/preset_bar.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/view.h"

#include <algorithm>

namespace kit::ui {
namespace {

constexpr float kGap = 8.0f;
constexpr float kArrow = 28.0f;
// The name field grows with the bar up to this; the arrow follows it.
constexpr float kNameMaximum = 320.0f;
constexpr int kRightGroup = 7;  // Save .. Mutate

struct Button {
    PresetBar::Element element;
    float width;
    const char* label;
};

// Listed from left to right, with Save first because box derives the name field's room from the
// last position it reaches. A/B and Copy have no label here, since draw makes theirs from the
// active slot.
constexpr Button kRight[kRightGroup] = {
    {PresetBar::Element::Save, 52, "Save"},     {PresetBar::Element::Undo, 52, "Undo"},
    {PresetBar::Element::Redo, 52, "Redo"},     {PresetBar::Element::AB, 40, ""},
    {PresetBar::Element::Copy, 52, ""},         {PresetBar::Element::Dice, 52, "Dice"},
    {PresetBar::Element::Mutate, 64, "Mutate"},
};

// The order in which press tries the boxes; the first that contains the point wins. In a very
// narrow bar the right arrow can overlap Save, and then the arrow takes the press.
constexpr PresetBar::Element kHitOrder[] = {
    PresetBar::Element::Previous, PresetBar::Element::Next, PresetBar::Element::Save,
    PresetBar::Element::Undo,     PresetBar::Element::Redo, PresetBar::Element::AB,
    PresetBar::Element::Copy,     PresetBar::Element::Dice, PresetBar::Element::Mutate,
    PresetBar::Element::Name,
};

bool randomises(PresetBar::Element e) {
    return e == PresetBar::Element::Dice || e == PresetBar::Element::Mutate;
}

}  // namespace

PresetBar::PresetBar(Plugin& plugin, View& view, bool& browserOpen, Rect r)
    : plugin_(&plugin), view_(&view), browserOpen_(&browserOpen) {
    bounds = r;
}

// Gives no box for Dice and Mutate when the plugin cannot randomise. The other buttons and the
// name do have one, which is why draw can dereference the boxes of A/B and the name unchecked.
std::optional<Rect> PresetBar::box(Element element) const {
    const bool randomise = plugin_->canRandomise();
    if (randomises(element) && !randomise) return std::nullopt;
    // The right group, laid out leftwards from the bar's right edge.
    float right = bounds.x + bounds.w;
    float saveX = right;
    for (int i = kRightGroup - 1; i >= 0; --i) {
        // Skipped buttons take no room, so the rest of the group closes up to the right edge.
        if (randomises(kRight[i].element) && !randomise) continue;
        const float x = right - kRight[i].width;
        if (kRight[i].element == element) return Rect{x, bounds.y, kRight[i].width, bounds.h};
        saveX = x;
        right = x - kGap;
    }
    const float nameX = bounds.x + kArrow + kGap;
    // The name gets what the arrows, gaps and right group leave, from 0 up to the maximum. In a
    // bar 800 wide at x 0 with all seven buttons, Save starts at 388, so the name starts at 36 and
    // is 308 wide. At 1000 wide there would be room for 508 and it stops at 320.
    const float nameW = std::clamp(saveX - 2 * kGap - kArrow - nameX, 0.0f, kNameMaximum);
    switch (element) {
        case Element::Previous:
            return Rect{bounds.x, bounds.y, kArrow, bounds.h};
        case Element::Next:
            return Rect{nameX + nameW + kGap, bounds.y, kArrow, bounds.h};
        case Element::Name:
            return Rect{nameX, bounds.y, nameW, bounds.h};
        default:
            return std::nullopt;
    }
}

// Left to right, as the elements stand.
std::vector<FocusStop> PresetBar::focusStops() const {
    std::vector<FocusStop> stops;
    for (const Element e : kHitOrder)
        if (const auto r = box(e)) stops.push_back({*r});
    // The hit order has the name last although it stands between the arrows, so the stops are
    // sorted by position.
    std::sort(stops.begin(), stops.end(),
              [](const FocusStop& a, const FocusStop& b) { return a.area.x < b.area.x; });
    return stops;
}

void PresetBar::stepPreset(int direction) {
    const std::vector<std::string> names = plugin_->presetNames();
    // Without presets there is nothing to step to, and the index below would fall outside the
    // list.
    if (names.empty()) return;
    const int count = static_cast<int>(names.size());
    const auto found = std::find(names.begin(), names.end(), plugin_->currentPresetName());
    int index;
    // When the current name is not in the list, forward starts at the first preset and back at the
    // last. Otherwise the step wraps: with five presets, back from index 0 gives (-1 % 5 + 5) % 5
    // = 4. Adding count is needed because % keeps the minus sign in C++.
    if (found == names.end())
        index = direction > 0 ? 0 : count - 1;
    else
        index = ((static_cast<int>(found - names.begin()) + direction) % count + count) % count;
    plugin_->loadPreset(names[static_cast<size_t>(index)]);
}

std::optional<Help> PresetBar::help() const {
    Help h{"Presets",
           "The arrows step through the presets, the name opens the browser. Save asks for a "
           "name. Undo and Redo go through every change. A/B switches between two settings to "
           "compare, Copy puts the one playing into the other."};
    if (plugin_->canRandomise())
        h.text += " Dice makes a new setting, Mutate changes the one playing a little.";
    return h;
}

void PresetBar::press(Point pos, bool) {
    // Any press that arrives here dismisses the notice, even one that hits no control.
    notice_.clear();
    for (Element e : kHitOrder) {
        const auto r = box(e);
        if (!r || !r->contains(pos)) continue;
        switch (e) {
            case Element::Previous:
                stepPreset(-1);
                break;
            case Element::Next:
                stepPreset(+1);
                break;
            case Element::Save:
                // Nothing is saved yet; that happens in commitEdit once a name is entered.
                view_->edit(this);
                break;
            case Element::Undo:
                plugin_->undo();
                break;
            case Element::Redo:
                plugin_->redo();
                break;
            case Element::AB:
                plugin_->switchAB();
                break;
            case Element::Copy:
                plugin_->copyToOther();
                break;
            case Element::Dice:
                plugin_->dice();
                break;
            case Element::Mutate:
                plugin_->mutateSetting();
                break;
            case Element::Name:
                // While a name is being typed, a press in the field must not open or close the
                // browser.
                if (!editBuffer) *browserOpen_ = !*browserOpen_;
                break;
        }
        return;
    }
}

// The field takes text presses only during an edit; at other times a press there belongs to the
// browser toggle.
bool PresetBar::editableAt(Point pos) const {
    const auto field = box(Element::Name);
    return editBuffer && field && field->contains(pos);
}

std::string PresetBar::editText() const {
    return plugin_->currentPresetName();
}

void PresetBar::commitEdit(std::string_view text) {
    // The nine characters Windows does not allow in file names.
    constexpr std::string_view kRefused = "<>:\"/\\|?*";
    std::string why;
    if (!plugin_->savePreset(text, &why)) {
        notice_.show("Not saved: " + why, true);
        return;
    }
    // Read back after saving, because the stored name can differ from the typed one; the notices
    // below explain why.
    const std::string& saved = plugin_->currentPresetName();
    // Tested first, so a name that has both refused characters and dots or spaces at its ends gets
    // this message only.
    if (text.find_first_of(kRefused) != std::string_view::npos)
        notice_.show("Saved as \"" + saved + "\": names hold none of " + std::string(kRefused),
                     false);
    else if (saved != text)
        notice_.show("Saved as \"" + saved + "\": no dots or spaces at the ends", false);
}

void PresetBar::draw(NVGcontext* vg) {
    auto button = [&](Element e, std::string_view label) {
        // Undo and Redo are the only buttons drawn as disabled; they follow the state of the
        // history.
        const bool enabled = e == Element::Undo   ? plugin_->canUndo()
                             : e == Element::Redo ? plugin_->canRedo()
                                                  : true;
        if (const auto r = box(e)) drawButton(vg, *r, label, false, hot(*r), enabled);
    };
    button(Element::Previous, "<");
    button(Element::Next, ">");
    for (const Button& b : kRight)
        if (b.element != Element::AB && b.element != Element::Copy) button(b.element, b.label);
    // The label shows the direction of the copy, from the slot now playing to the other.
    button(Element::Copy, plugin_->slotB() ? "B>A" : "A>B");

    const Rect ab = *box(Element::AB);
    drawPanel(vg, ab, rgb(hot(ab) ? colour::buttonHighlight : colour::buttonFace));
    const float cx = ab.x + ab.w / 2, cy = ab.y + (ab.h - 2) / 2;
    const NVGcolor lit = role(Role::AccentText), unlit = rgb(colour::secondaryText);
    const int centred = NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE;
    // The letters sit a quarter of the width either side of the centre, 10 units in the 40 wide
    // button, and the playing slot's letter is lit.
    drawLabel(vg, cx - ab.w / 4, cy, "A", plugin_->slotB() ? unlit : lit, centred);
    drawLabel(vg, cx + ab.w / 4, cy, "B", plugin_->slotB() ? lit : unlit, centred);

    const Rect name = *box(Element::Name);
    drawNameField(vg, name);
    // Drawn last, over both arrows and the name, from the bar's left edge to the right arrow's
    // end. During an edit it is held back so that the typed text stays visible.
    if (!editBuffer)
        notice_.draw(vg, {bounds.x, bounds.y, name.right() + kGap + kArrow - bounds.x, bounds.h});
}

// The name, and after it a dot while the setting differs from the preset's.
void PresetBar::drawModifiedName(NVGcontext* vg, Rect n, const std::string& name) const {
    const float m = n.y + 16;
    const float w = drawText(vg, n.x + 8, m, name, "mono", 12, role(Role::AccentText),
                             NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE);
    if (!plugin_->presetModified()) return;
    nvgBeginPath(vg);
    // drawText returns the width it used, which places the dot 7 units past the end of the name.
    nvgCircle(vg, n.x + 8 + w + 7, m, 2.5f);
    nvgFillColor(vg, role(Role::AccentText));
    nvgFill(vg);
}

void PresetBar::drawNameField(NVGcontext* vg, Rect n) const {
    const float m = n.y + 16;
    roundedRect(vg, n, 3);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    // Cuts long names off at the field's edge. The reset at the end is needed, or whatever is
    // drawn next would be clipped to this field too.
    nvgScissor(vg, n.x, n.y, n.w, n.h);
    if (editBuffer || *browserOpen_) {
        // The half-unit inset centres the one-unit stroke within the field's edge, so the clipping
        // does not shave it.
        roundedRect(vg, {n.x + 0.5f, n.y + 0.5f, n.w - 1, 31}, 3);
        nvgStrokeWidth(vg, 1);
        nvgStrokeColor(vg, editBuffer ? role(Role::Accent) : rgb(colour::faint));
        nvgStroke(vg);
    }
    const int left = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    if (editBuffer) {
        const float w =
            drawText(vg, n.x + 8, m, *editBuffer, "mono", 12, rgb(colour::primaryText), left);
        nvgBeginPath(vg);
        // The caret follows the end of the typed text.
        nvgRect(vg, n.x + 8 + w + 1, m - 6, 1, 12);
        nvgFillColor(vg, role(Role::Accent));
        nvgFill(vg);
    } else {
        const std::string& name = plugin_->currentPresetName();
        if (name.empty())
            drawText(vg, n.x + 8, m, "No preset", "mono", 12, rgb(colour::secondaryText), left);
        else
            drawModifiedName(vg, n, name);
        const float cx = n.x + n.w - 12;
        const float tip = *browserOpen_ ? -2.0f : 2.0f;  // down while closed, up while open
        nvgBeginPath(vg);
        // y grows downwards: closed, the flat side is at m - 2 and the point at m + 2; a negative
        // tip swaps them.
        nvgMoveTo(vg, cx - 4, m - tip);
        nvgLineTo(vg, cx + 4, m - tip);
        nvgLineTo(vg, cx, m + tip);
        nvgClosePath(vg);
        nvgFillColor(vg, rgb(hot(n) ? colour::primaryText : colour::secondaryText));
        nvgFill(vg);
    }
    nvgResetScissor(vg);
}

}  // namespace kit::ui
