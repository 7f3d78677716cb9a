// The preset bar through a View: its geometry, stepping, Save and the buttons.
#include <gtest/gtest.h>

#include "preset_plugin.h"

#include <fstream>

namespace uitest {
namespace {

using Element = kit::ui::PresetBar::Element;
using kit::ui::KeyCommand;
using kit::ui::Rect;

// Turns a box into its left and right edges. A missing box gives an empty vector, so comparing it
// with two edges fails the check instead of dereferencing an empty optional.
std::vector<float> span(const std::optional<Rect>& r) {
    if (!r) return {};
    return {r->x, r->right()};
}

TEST(PresetBar, GeometryAtTheDefaultWidthWithAndWithoutDice) {
    PresetFolder folder("geometry");
    PresetPlugin plugin;
    plugin.factory = {preset("One", "A")};
    PresetEditor editor(plugin);
    struct Case {
        Element element;
        float x, right;
    };
    // PresetEditor puts the bar at x = 232 with width 1000 - 360 = 640, so Mutate has to end at
    // 872. Neighbours are 8 apart.
    const Case cases[] = {
        {Element::Previous, 232, 260}, {Element::Name, 268, 416}, {Element::Next, 424, 452},
        {Element::Save, 460, 512},     {Element::Undo, 520, 572}, {Element::Redo, 580, 632},
        {Element::AB, 640, 680},       {Element::Copy, 688, 740}, {Element::Dice, 748, 800},
        {Element::Mutate, 808, 872},
    };
    for (const Case& c : cases)
        EXPECT_EQ(span(editor.bar->box(c.element)), (std::vector<float>{c.x, c.right}))
            << int(c.element);

    // No frame runs after the flag changes, so the boxes have to follow canRandomise() at once.
    plugin.randomises = false;
    EXPECT_FALSE(editor.bar->box(Element::Dice));
    EXPECT_FALSE(editor.bar->box(Element::Mutate));
    for (const Case& c : cases) {
        if (c.element == Element::Dice || c.element == Element::Mutate) continue;
        // Dice and Mutate free 52 + 64 plus two gaps of 8, which is 132. Previous stays put, Name
        // keeps its left edge and grows from 148 to 280 wide, and the rest move right: Save goes
        // from 460 to 592.
        const float shift = c.element == Element::Previous ? 0 : 132;
        const float x = c.element == Element::Name ? c.x : c.x + shift;
        EXPECT_EQ(span(editor.bar->box(c.element)), (std::vector<float>{x, c.right + shift}))
            << int(c.element);
    }
    // Presses follow the moved boxes; the help text drops Dice and Mutate.
    editor.click(kit::ui::Point{790, 20});  // A/B, where Dice was
    EXPECT_TRUE(plugin.slotB());
    EXPECT_EQ(editor.bar->help()->text.find("Dice"), std::string::npos);
    plugin.randomises = true;
    EXPECT_TRUE(editor.bar->help()->text.ends_with(
        "into the other. Dice makes a new setting, Mutate changes the one playing a little."));
}

// In a wide editor the name field stops growing at 320 and the arrow after it
// follows it; the buttons keep to the right end.
TEST(PresetBar, TheNameFieldStopsGrowingInAWideEditor) {
    PresetFolder folder("wide");
    PresetPlugin plugin;
    plugin.factory = {preset("One", "A")};
    PresetEditor editor(plugin, {1800, 600});
    EXPECT_EQ(span(editor.bar->box(Element::Name)), (std::vector<float>{268, 588}));
    EXPECT_EQ(span(editor.bar->box(Element::Next)), (std::vector<float>{596, 624}));
    EXPECT_EQ(span(editor.bar->box(Element::Save)), (std::vector<float>{1260, 1312}));
}

// The arrows over three factory presets and, when given, two user presets.
struct Stepping {
    // The folder comes first because it sets KIT_PRESETS for the members after it. Destruction
    // runs in reverse, so the editor goes before the plugin it was built on, and the folder is
    // removed last.
    PresetFolder folder{"stepping"};
    PresetPlugin plugin;
    std::unique_ptr<PresetEditor> editor;
    explicit Stepping(bool userPresets) {
        plugin.factory = {preset("F1", "A", 0.1), preset("F2", "A", 0.2), preset("F3", "B", 0.3)};
        if (userPresets) {
            // Written in reverse name order, so the expected U1 before U2 cannot come from the
            // order of creation.
            folder.addUserPreset("U2", 0.5);
            folder.addUserPreset("U1", 0.4);
        }
        // Built last, once the factory list and the user files are in place.
        editor = std::make_unique<PresetEditor>(plugin);
    }
    // Clicks the middle of the arrow and runs one frame, then returns the name now current, or ""
    // when there is none. The arrow must have a box.
    std::string step(Element arrow) {
        editor->click(*editor->bar->box(arrow));
        return plugin.currentPresetName();
    }
};

TEST(PresetBar, ArrowsWrapAroundAndStartFromEitherEndWithoutAPreset) {
    {
        Stepping s(true);
        EXPECT_EQ(s.step(Element::Next), "F1");
        // The level shows that the preset's state was loaded, not just its name.
        EXPECT_DOUBLE_EQ(s.plugin.value(0), 0.1);
        EXPECT_EQ(s.step(Element::Previous), "U2");  // wraps to the last user preset
        EXPECT_DOUBLE_EQ(s.plugin.value(0), 0.5);
        EXPECT_EQ(s.step(Element::Previous), "U1");
        EXPECT_EQ(s.step(Element::Next), "U2");
        EXPECT_EQ(s.step(Element::Next), "F1");  // and back to the first
    }
    {
        // Every Stepping uses the same folder name and environment variable, so the previous one
        // must be gone before this one starts; hence the separate scopes.
        Stepping s(true);
        EXPECT_EQ(s.step(Element::Previous), "U2");
    }
    {
        Stepping s(false);
        EXPECT_EQ(s.step(Element::Previous), "F3");
        EXPECT_EQ(s.step(Element::Next), "F1");
        // After Dice there is no preset: the right arrow starts at the first.
        s.editor->click(*s.editor->bar->box(Element::Dice));
        EXPECT_EQ(s.plugin.currentPresetName(), "");
        EXPECT_EQ(s.step(Element::Next), "F1");
        // Each step is one undo step.
        s.step(Element::Next);
        // The last two steps loaded F1 and then F2, so one undo gives F1 and one redo gives F2,
        // names included.
        s.editor->click(*s.editor->bar->box(Element::Undo));
        EXPECT_EQ(s.plugin.currentPresetName(), "F1");
        s.editor->click(*s.editor->bar->box(Element::Redo));
        EXPECT_EQ(s.plugin.currentPresetName(), "F2");
    }
}

TEST(PresetBar, SaveProposesTheCurrentNameAndSavesOnAClickOutside) {
    Stepping s(true);
    s.step(Element::Previous);
    PresetEditor& e = *s.editor;
    e.click(*e.bar->box(Element::Save));
    ASSERT_EQ(e.view.editing(), e.bar);
    EXPECT_EQ(e.view.entry().text, "U2");
    // A click inside the name field keeps the entry and does not open the browser.
    e.click(*e.bar->box(Element::Name));
    EXPECT_EQ(e.view.editing(), e.bar);
    EXPECT_FALSE(e.state.open);
    e.click(kit::ui::Point{500, 300});
    EXPECT_EQ(e.view.editing(), nullptr);
    std::ifstream saved(s.folder.folder() / "U2.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), s.plugin.presetText());
    EXPECT_FALSE(e.state.open);
    EXPECT_FALSE(e.bar->notice().shown());
}

TEST(PresetBar, SaveEntryTypesAFullStopForACommaAndEscapeSavesNothing) {
    Stepping s(false);
    PresetEditor& e = *s.editor;
    e.click(*e.bar->box(Element::Save));
    e.type("Mine");
    e.key(KeyCommand::Escape);
    EXPECT_EQ(e.view.editing(), nullptr);
    // The fixture starts with an empty folder, so any file here would come from the cancelled
    // entry.
    EXPECT_TRUE(fs::is_empty(s.folder.folder()));
    EXPECT_EQ(s.plugin.currentPresetName(), "");

    e.click(*e.bar->box(Element::Save));
    e.type("Hit,2");
    e.key(KeyCommand::Enter);
    EXPECT_TRUE(fs::exists(s.folder.folder() / "Hit.2.txt"));
    EXPECT_EQ(s.plugin.currentPresetName(), "Hit.2");
    // A name that cleans to nothing saves nothing and changes nothing.
    e.click(*e.bar->box(Element::Save));
    e.type("...");
    e.key(KeyCommand::Enter);
    EXPECT_EQ(s.plugin.currentPresetName(), "Hit.2");
}

// A factory preset's name is refused (its user file could never be loaded);
// a name the Save cut says what it dropped; a write that fails says why. Each
// notice shows over the name for a few seconds or until the next press.
TEST(PresetBar, SaveSaysWhatItDidNotDoOrDidToTheName) {
    Stepping s(false);
    PresetEditor& e = *s.editor;
    s.step(Element::Next);
    e.click(*e.bar->box(Element::Save));
    e.key(KeyCommand::Enter);  // the proposed name, "F1"
    EXPECT_FALSE(fs::exists(s.folder.folder() / "F1.txt"));
    EXPECT_EQ(e.bar->notice().text(), "Not saved: \"F1\" is a factory preset");
    EXPECT_TRUE(e.bar->animating());
    EXPECT_EQ(s.plugin.currentPresetName(), "F1");

    struct Case {
        const char* typed;
        const char* saved;
        const char* notice;
    };
    const Case cases[] = {
        {"a/b?c*", "abc", "Saved as \"abc\": names hold none of <>:\"/\\|?*"},
        {" Mine.", "Mine", "Saved as \"Mine\": no dots or spaces at the ends"},
        {"f1", "f1", ""},
    };
    for (const Case& c : cases) {
        e.click(*e.bar->box(Element::Save));
        EXPECT_FALSE(e.bar->notice().shown()) << c.typed;
        e.type(c.typed);
        e.key(KeyCommand::Enter);
        EXPECT_TRUE(fs::exists(s.folder.folder() / (std::string(c.saved) + ".txt"))) << c.typed;
        EXPECT_EQ(s.plugin.currentPresetName(), c.saved);
        EXPECT_EQ(e.bar->notice().text(), c.notice);
    }
    e.click(*e.bar->box(Element::Save));
    e.type("/");
    e.key(KeyCommand::Enter);
    EXPECT_EQ(e.bar->notice().text(), "Not saved: the name is empty");
    for (int i = 0; i < 60 * kit::ui::Notice::kSeconds + 1; ++i) e.frame();
    EXPECT_FALSE(e.bar->notice().shown());
    EXPECT_FALSE(e.bar->animating());

    // The folder turned into a file: nothing is saved, the name stays.
    fs::remove_all(s.folder.folder());
    std::ofstream(s.folder.folder()) << "in the way";
    e.click(*e.bar->box(Element::Save));
    e.type("Other");
    e.key(KeyCommand::Enter);
    EXPECT_TRUE(e.bar->notice().text().starts_with("Not saved: ")) << e.bar->notice().text();
    EXPECT_GT(e.bar->notice().text().size(), 11u);  // and the system's reason
    EXPECT_EQ(s.plugin.currentPresetName(), "f1");
    e.click(*e.bar->box(Element::AB));
    EXPECT_FALSE(e.bar->notice().shown());
}

TEST(PresetBar, NameFieldOpensAndClosesTheBrowserAndABSwitchesSlots) {
    Stepping s(false);
    PresetEditor& e = *s.editor;
    e.click(*e.bar->box(Element::Name));
    EXPECT_TRUE(e.state.open);
    e.click(*e.bar->box(Element::Name));
    EXPECT_FALSE(e.state.open);

    e.click(*e.bar->box(Element::AB));
    EXPECT_TRUE(s.plugin.slotB());
    e.click(*e.bar->box(Element::Copy));
    EXPECT_TRUE(s.plugin.hasOtherSlot());
    // Ending on the first slot also shows that Copy left the second one selected; had it switched,
    // this click would lead back to B.
    e.click(*e.bar->box(Element::AB));
    EXPECT_FALSE(s.plugin.slotB());
}

}  // namespace
}  // namespace uitest
