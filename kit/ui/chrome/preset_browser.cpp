/*
 * Filters a list of presets, lays it out in columns, and turns clicks, wheel and keys into preset
 * loads, stars and filter changes. entries_ holds the plug-in's list, filtered() narrows it by the
 * settings in the shared BrowserState, rows() adds the headers, and rowBox() gives a row index its
 * place. Drawing, clicking and stepping all go through these functions, so a hit matches what is
 * shown. Chips must be laid out before rows, because listTop() starts the list below them: tick,
 * act, scroll and keyCommand do so themselves, while draw relies on the tick.
 */
#include "kit/ui/chrome/preset_browser.h"

#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/colours.h"
#include "kit/ui/toolkit/drawing.h"
#include "kit/ui/toolkit/view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::ui {
namespace {

constexpr float kRowHeight = 24.0f;
// Columns get narrower than this only when the browser itself has no room for one; columnWidth()
// shares out any width left over.
constexpr float kColumnMinimum = 184.0f;
// Used by both the click test in act() and the hover test in drawRows(). Names are drawn 24 from
// the row's left edge, so a wider zone would reach under the text unless that offset moves too.
constexpr float kStarZone = 24.0f;
constexpr float kChipHeight = 24.0f;
constexpr float kChipGap = 8.0f;
constexpr float kChipRowStep = 32.0f;
constexpr float kPi = std::numbers::pi_v<float>;

// A ten-cornered star around c; lit stars glow.
void drawStar(NVGcontext* vg, Point c, bool lit, NVGcolor colour) {
    if (lit) {
        nvgBeginPath(vg);
        nvgCircle(vg, c.x, c.y, 11.5f);
        NVGcolor inner = colour, outer = colour;
        inner.a = colour.a * 0.45f;
        outer.a = 0.0f;
        // The glow starts at 0.45 of the colour's own alpha, so a half-transparent star also glows
        // half as much, and fades to nothing at the circle's edge.
        nvgFillPaint(vg, nvgRadialGradient(vg, c.x, c.y, 2.475f, 11.5f, inner, outer));
        nvgFill(vg);
    }
    nvgBeginPath(vg);
    for (int i = 0; i < 10; ++i) {
        // Corners are 36 degrees apart. The quarter turn taken off puts corner 0 straight up, as y
        // grows downwards; even corners are tips, odd ones the notches between them.
        const float angle = static_cast<float>(i) * kPi / 5 - kPi / 2;
        const float r = i % 2 == 0 ? 5.5f : 2.475f;
        const float x = c.x + r * std::cos(angle), y = c.y + r * std::sin(angle);
        if (i == 0)
            nvgMoveTo(vg, x, y);
        else
            nvgLineTo(vg, x, y);
    }
    nvgClosePath(vg);
    // An unlit star ignores the colour passed in.
    nvgFillColor(vg, lit ? colour : rgb(colour::faint));
    nvgFill(vg);
}

}  // namespace

// The plug-in, view and state are kept as pointers and not owned, so they must outlive the
// browser.
PresetBrowser::PresetBrowser(Plugin& plugin, View& view, BrowserState& state, Rect r)
    : plugin_(&plugin), view_(&view), state_(&state) {
    bounds = r;
}

// ---- layout -------------------------------------------------------------------
Rect PresetBrowser::searchField() const {
    return {bounds.x + kMargin, bounds.y + kMargin, std::min((bounds.w - 2 * kMargin) / 2, 320.0f),
            32};
}

Rect PresetBrowser::closeButton() const {
    return {bounds.x + bounds.w - kMargin - 64, bounds.y + kMargin, 64, 32};
}

// Places the chips from left to right, wrapping into further rows. The categories come from
// entries_, so this has to run after refreshList() to show a new list.
void PresetBrowser::layoutChips() {
    chips_.clear();
    // Without a measuring function a label is taken as 7.2 per character: "All" gives 21.6, and a
    // chip 45.6 wide with its padding.
    auto measure = [this](const std::string& label) {
        return view_->measureText ? view_->measureText(label, true)
                                  : 7.2f * static_cast<float>(label.size());
    };
    std::vector<Chip> list{{{}, "All", "", false}};
    for (std::string& category : presetCategories(entries_))
        list.push_back({{}, category, category, false});
    // Its value is empty like that of "All", so code that handles chips must test isFavourites
    // before it looks at value.
    list.push_back({{}, "Favourites", "", true});

    const float left = bounds.x + kMargin, right = left + bounds.w - 2 * kMargin;
    float x = left, y = bounds.y + 56;
    for (Chip& chip : list) {
        // 12 of padding on either side; the extra 17 makes room for the star that draw() puts
        // before the label.
        const float w = measure(chip.label) + 24 + (chip.isFavourites ? 17.0f : 0.0f);
        // The first test keeps a chip wider than the whole row from wrapping: it stays at the left
        // edge instead of leaving an empty row above it.
        if (x > left && x + w > right) {
            x = left;
            y += kChipRowStep;
        }
        chip.box = {x, y, w, kChipHeight};
        x += w + kChipGap;
        chips_.push_back(std::move(chip));
    }
}

// Room for one row of chips is kept even before any are laid out, so the list starts at least 96
// below the top edge. A second row of chips ends at 56 + 32 + 24 = 112 and moves the start to 128.
float PresetBrowser::listTop() const {
    float bottom = bounds.y + 80;
    for (const Chip& chip : chips_) bottom = std::max(bottom, chip.box.bottom());
    return bottom + 16;
}

// With a height of 400 and one row of chips, 400 - 16 - 96 = 288 leaves 12 rows. The result is at
// least 1, which rowBox(), rows() and lastColumn() need because they divide by it.
int PresetBrowser::rowsPerColumn() const {
    return std::max(1, static_cast<int>(std::floor((listBottom() - listTop()) / kRowHeight)));
}

// A width of 800 leaves 768 inside the margins, which holds 4 columns of at least 184;
// columnWidth() then makes them 192 each.
int PresetBrowser::columnsInView() const {
    return std::max(1, static_cast<int>(std::floor((bounds.w - 2 * kMargin) / kColumnMinimum)));
}

float PresetBrowser::columnWidth() const {
    return (bounds.w - 2 * kMargin) / static_cast<float>(columnsInView());
}

// Fills each column downwards before the next begins. With 12 rows per column, index 25 is row 1
// of column 2; scrolled by one column, it appears one column width from the left. Rows outside the
// view get boxes too, so callers must check the sides themselves.
Rect PresetBrowser::rowBox(size_t index) const {
    const auto rpc = static_cast<size_t>(rowsPerColumn());
    const float c = columnWidth();
    // Both terms become floats before the subtraction, so a column scrolled off to the left comes
    // out negative instead of wrapping round as an unsigned number.
    const float column = static_cast<float>(index / rpc) - static_cast<float>(state_->scrollColumn);
    return {bounds.x + kMargin + c * column,
            listTop() + static_cast<float>(index % rpc) * kRowHeight, c - 8, kRowHeight};
}

// The furthest scroll position that still fills the view, or 0 when everything fits. 25 rows at 10
// per column round up to 3 columns; with 2 in view the result is 1.
int PresetBrowser::lastColumn(size_t rowCount) const {
    const int rpc = rowsPerColumn();
    const int columns = (static_cast<int>(rowCount) + rpc - 1) / rpc;
    return std::max(0, columns - columnsInView());
}

// While Search is being edited the unfinished text counts, so the list narrows with each change
// before commitEdit() stores it.
std::vector<PresetEntry> PresetBrowser::filtered() const {
    return filterPresets(entries_, {editBuffer ? *editBuffer : state_->search, state_->category,
                                    state_->favouritesOnly});
}

// Turns the filtered presets into the exact sequence of cells that rowBox() places, blanks
// included. Headers appear only while no single category is chosen. Grouping compares neighbours,
// so a category whose presets are not adjacent gets a header for each run.
std::vector<PresetBrowser::Row> PresetBrowser::rows() const {
    const int rpc = rowsPerColumn();
    const bool grouped = state_->category.empty();
    std::vector<Row> out;
    const std::string* previous = nullptr;
    for (const PresetEntry& entry : filtered()) {
        const bool newGroup = !previous || *previous != entry.category;
        // Both header rules require more than one row per column. With 10 rows, a header due at
        // index 9 is preceded by a blank and lands at index 10, the top of the next column. With a
        // single row every index is both top and bottom, so each preset would get its own header
        // and each header a blank.
        if (grouped && newGroup) {
            // A header never ends a column: it moves to the top of the next.
            if (rpc > 1 && static_cast<int>(out.size()) % rpc == rpc - 1) out.push_back({});
            out.push_back({Row::Kind::Header, entry.category, false});
        } else if (grouped && rpc > 1 && static_cast<int>(out.size()) % rpc == 0) {
            // A column that goes on with a category starts with its header again.
            out.push_back({Row::Kind::Header, entry.category, false});
        }
        // Points into the list that the loop is walking, which lives until the loop ends.
        previous = &entry.category;
        out.push_back({Row::Kind::Preset, entry.name, entry.favourite});
    }
    return out;
}

// ---- behaviour -------------------------------------------------------------
// An opening browser reads the list afresh and puts the caret in Search.
void PresetBrowser::refreshList() {
    const bool opening = state_->open && !wasOpen_;
    wasOpen_ = state_->open;
    if (!state_->open) notice_.clear();
    // refreshFavourites() stands first so that it also runs on opening; the other way round, the
    // short circuit would skip it then.
    if (state_->open && (plugin_->presets().refreshFavourites() || opening))
        entries_ = plugin_->presetEntries();
    if (opening) view_->edit(this);
}

bool PresetBrowser::animating() const {
    return state_->open && (notice_.shown() || plugin_->presets().favouritesChanged());
}

// The list is refreshed before the chips are laid out, as its categories become chips.
void PresetBrowser::tick(double dt) {
    notice_.tick(dt);
    refreshList();
    if (state_->open)
        layoutChips();
    else
        chips_.clear();
}

std::optional<Help> PresetBrowser::help() const {
    if (!state_->open) return std::nullopt;
    return Help{"Preset browser",
                "A click loads a preset at once, the star beside it makes it a favourite. Search "
                "finds names and categories, the chips show one category or the favourites. The "
                "wheel scrolls, Up and Down step through, Escape closes."};
}

// Whatever the click does, the caret stays in Search while the browser is open.
void PresetBrowser::press(Point pos, bool fine) {
    // Cleared before act(), so that a failure reported by this very click stays visible.
    notice_.clear();
    act(pos, fine);
    if (state_->open && !editBuffer) view_->edit(this);
}

// Tests the targets in turn and stops at the first one hit. List and chips are brought up to date
// first, so the boxes tested belong to the current entries.
void PresetBrowser::act(Point pos, bool) {
    refreshList();
    layoutChips();
    if (searchField().contains(pos)) return;
    if (closeButton().contains(pos)) {
        state_->open = false;
        return;
    }
    for (const Chip& chip : chips_) {
        if (!chip.box.contains(pos)) continue;
        // Favourites is a switch of its own and combines with the category: choosing "All" leaves
        // it on.
        if (chip.isFavourites)
            state_->favouritesOnly = !state_->favouritesOnly;
        else
            state_->category = chip.value;
        // The new list may be shorter, and the old scroll position could lie past its end.
        state_->scrollColumn = 0;
        return;
    }
    const std::vector<Row> list = rows();
    const float left = bounds.x + kMargin, right = left + bounds.w - 2 * kMargin;
    for (size_t i = 0; i < list.size(); ++i) {
        // Only rows lying wholly between the margins can be hit; blanks and headers take no
        // clicks.
        const Rect r = rowBox(i);
        if (list[i].kind != Row::Kind::Preset || r.x < left || r.right() > right ||
            !r.contains(pos))
            continue;
        if (pos.x - r.x < kStarZone) {
            std::string why;
            if (!plugin_->presets().setFavourite(list[i].text, !list[i].favourite, &why))
                notice_.show("Star not saved: " + why, true);
            // Read again whether or not the star was saved, so the display follows the library.
            // With the favourites filter on, a preset that lost its star leaves the list at once.
            entries_ = plugin_->presetEntries();
        } else {
            plugin_->loadPreset(list[i].text);
        }
        return;
    }
}

void PresetBrowser::scroll(float amount, bool) {
    layoutChips();
    // Only the sign of the amount counts: each call moves one column, to the left for a positive
    // amount.
    const int column = state_->scrollColumn + (amount > 0 ? -1 : 1);
    state_->scrollColumn = std::clamp(column, 0, lastColumn(rows().size()));
}

void PresetBrowser::commitEdit(std::string_view text) {
    // Committing the same text again keeps the scroll position.
    if (text == state_->search) return;
    state_->search = std::string(text);
    state_->scrollColumn = 0;
}

void PresetBrowser::keyCommand(KeyCommand command) {
    refreshList();
    layoutChips();
    if (command == KeyCommand::Escape)
        state_->open = false;
    else if (command == KeyCommand::Up)
        stepBrowser(-1);
    else if (command == KeyCommand::Down)
        stepBrowser(+1);
}

// Loads the preset before or after the current one in the filtered list, passing over headers and
// blanks, and scrolls it into view. Callers must have laid out the chips.
void PresetBrowser::stepBrowser(int direction) {
    const std::vector<Row> list = rows();
    std::vector<size_t> presets;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == Row::Kind::Preset) presets.push_back(i);
    if (presets.empty()) return;
    const std::string& current = plugin_->currentPresetName();
    std::optional<size_t> at;
    for (size_t p = 0; p < presets.size(); ++p)
        if (list[presets[p]].text == current) at = p;
    size_t target;
    // When the filter hides the current preset, Up starts from the last entry and Down from the
    // first. Otherwise the step stops at either end without wrapping.
    if (!at)
        target = direction < 0 ? presets.size() - 1 : 0;
    else if (direction < 0)
        target = *at > 0 ? *at - 1 : 0;
    else
        target = std::min(*at + 1, presets.size() - 1);
    const size_t row = presets[target];
    plugin_->loadPreset(list[row].text);

    // Scrolls no further than needed. With 10 rows per column and 2 columns in view from column 0,
    // row 25 is in column 2, so the view moves to column 1 and shows it as the last one.
    const int k = static_cast<int>(row) / rowsPerColumn();
    if (k < state_->scrollColumn)
        state_->scrollColumn = k;
    else if (k >= state_->scrollColumn + columnsInView())
        state_->scrollColumn = k - columnsInView() + 1;
}

// ---- drawing -------------------------------------------------------------------
void PresetBrowser::draw(NVGcontext* vg) {
    if (!state_->open) return;  // the chips went at this frame's tick
    const Rect b = bounds;
    roundedRect(vg, b, 4);
    nvgFillColor(vg, rgb(colour::panel));
    nvgFill(vg);
    roundedRect(vg, {b.x + 0.5f, b.y + 0.5f, b.w - 1, b.h - 1}, 4);
    nvgStrokeWidth(vg, 1);
    nvgStrokeColor(vg, rgb(colour::faint));
    nvgStroke(vg);

    const int leftMiddle = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    for (const Chip& chip : chips_) {
        if (!chip.isFavourites) {
            drawButton(vg, chip.box, chip.label, state_->category == chip.value, hot(chip.box));
            continue;
        }
        const bool isHot = hot(chip.box), on = state_->favouritesOnly;
        // Drawn by hand because of the star: the label starts at 29, which is the 12 of padding
        // plus the 17 that layoutChips() added.
        drawPanel(vg, chip.box, rgb(isHot ? colour::buttonHighlight : colour::buttonFace));
        const float cy = chip.box.y + (chip.box.h - 2) / 2;
        drawStar(vg, {chip.box.x + 17.5f, cy}, on, role(Role::Accent));
        drawLabel(vg, chip.box.x + 29, cy, chip.label,
                  rgb(on || isHot ? colour::primaryText : colour::secondaryText), leftMiddle);
    }

    const Rect s = searchField();
    const bool typing = editBuffer != nullptr;
    roundedRect(vg, {s.x + 0.5f, s.y + 0.5f, s.w - 1, s.h - 1}, 3);
    nvgStrokeWidth(vg, 1);
    nvgStrokeColor(vg, typing ? role(Role::Accent) : rgb(colour::hairline));
    nvgStroke(vg);
    nvgSave(vg);
    // Cuts off text longer than the field; the nvgRestore() below lifts the limit again.
    nvgScissor(vg, s.x, s.y, s.w, s.h);
    const std::string& shown = typing ? *editBuffer : state_->search;
    const float textX = b.x + 24, textY = b.y + 32;
    // An empty field that is being edited still comes here, so the caret replaces the "Search"
    // hint. The caret always sits after the last character.
    if (!shown.empty() || typing) {
        const float w =
            drawText(vg, textX, textY, shown, "mono", 12, role(Role::AccentText), leftMiddle);
        if (typing) {
            nvgBeginPath(vg);
            nvgRect(vg, textX + w + 1, b.y + 26, 1, 12);
            nvgFillColor(vg, role(Role::Accent));
            nvgFill(vg);
        }
    } else {
        drawLabel(vg, textX, textY, "Search", rgb(colour::faint), leftMiddle);
    }
    nvgRestore(vg);

    // Counts filtered() rather than rows(), which would include headers and blanks.
    const size_t n = filtered().size();
    drawLabel(vg, s.right() + kMargin, b.y + 32,
              std::to_string(n) + (n == 1 ? " preset" : " presets"), rgb(colour::secondaryText),
              leftMiddle);
    drawButton(vg, closeButton(), "Close", false, hot(closeButton()));
    const float noticeX = s.right() + kMargin;
    // Starts at the same place as the count and is drawn after it, so it lies on top.
    notice_.draw(vg, {noticeX, b.y + kMargin, closeButton().x - kMargin - noticeX, 32});

    const float top = listTop();
    nvgBeginPath(vg);
    nvgRect(vg, b.x + kMargin, top - 8, b.w - 2 * kMargin, 1);
    nvgFillColor(vg, rgb(colour::hairline));
    nvgFill(vg);

    drawRows(vg, rows());
}

void PresetBrowser::drawRows(NVGcontext* vg, const std::vector<Row>& list) const {
    const float left = bounds.x + kMargin, width = bounds.w - 2 * kMargin, top = listTop();
    nvgScissor(vg, left, top, width, listBottom() - top);
    const int leftMiddle = NVG_ALIGN_LEFT | NVG_ALIGN_MIDDLE;
    if (list.empty()) {
        drawLabel(vg, left + width / 2, top + 24, "No preset found", rgb(colour::secondaryText),
                  NVG_ALIGN_CENTER | NVG_ALIGN_MIDDLE);
    }
    const std::string& current = plugin_->currentPresetName();
    for (size_t i = 0; i < list.size(); ++i) {
        const Rect r = rowBox(i);
        // Skips columns scrolled out of view; the 1 of slack keeps rounding from dropping the
        // leftmost column.
        if (r.x < left - 1 || r.x >= left + width) continue;
        const float cy = r.y + r.h / 2;
        const Row& row = list[i];
        if (row.kind == Row::Kind::Header) {
            drawLabel(vg, r.x + 8, cy, row.text, rgb(colour::secondaryText), leftMiddle);
            continue;
        }
        if (row.kind != Row::Kind::Preset) continue;
        const bool isCurrent = row.text == current, isHot = hot(r);
        if (isCurrent || isHot) {
            roundedRect(vg, r, 3);
            nvgFillColor(vg, isCurrent ? role(Role::Accent, 0.16f) : rgb(colour::buttonFace));
            nvgFill(vg);
        }
        // Over the star zone an unset star lights up at half strength, to show that a click there
        // sets it.
        const bool starHot = isHot && pointer_.x - r.x < kStarZone;
        drawStar(vg, {r.x + 12, cy}, row.favourite || starHot,
                 role(Role::Accent, row.favourite ? 1.0f : 0.5f));
        const NVGcolor ink = isCurrent ? role(Role::AccentText)
                             : isHot   ? rgb(colour::primaryText)
                                       : rgb(colour::secondaryText);
        drawText(vg, r.x + 24, cy, row.text, "mono", 12, ink, leftMiddle);
    }
    // Removes the scissor altogether, including one set before this call, so anything drawn later
    // is not clipped.
    nvgResetScissor(vg);
}

}  // namespace kit::ui
