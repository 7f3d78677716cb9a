// The preset browser through a View: layout in columns, grouping, filters,
// stars, stepping, the wheel and the keys.
#include <gtest/gtest.h>

#include "preset_plugin.h"

namespace uitest {
namespace {

using Element = kit::ui::PresetBar::Element;
using kit::ui::KeyCommand;
using kit::ui::Rect;

// The fifteen presets in four categories the product ships, by shape.
std::vector<kit::FactoryPreset> shipped() {
    std::vector<kit::FactoryPreset> list;
    const std::pair<const char*, int> groups[] = {
        {"Laser", 4}, {"Drums", 5}, {"Effects", 3}, {"Subtle", 3}};
    for (const auto& [category, count] : groups)
        for (int i = 1; i <= count; ++i)
            list.push_back(preset(std::string(category) + " " + std::to_string(i), category));
    return list;
}

struct Browsing {
    PresetFolder folder;
    PresetPlugin plugin;
    std::unique_ptr<PresetEditor> editor;
    explicit Browsing(const std::string& name, std::vector<kit::FactoryPreset> factory = shipped(),
                      kit::ui::Size size = {1000, 600})
        : folder(name) {
        plugin.factory = std::move(factory);
        editor = std::make_unique<PresetEditor>(plugin, size);
    }
    PresetEditor& e() { return *editor; }
};

TEST(PresetBrowser, DefaultLayoutHasFiveColumnsOfSeventeenRows) {
    Browsing b("layout");
    PresetEditor& e = b.e();
    e.open();
    EXPECT_EQ(e.browser->columnsInView(), 5);
    EXPECT_EQ(e.browser->rowsPerColumn(), 17);
    const Rect search = e.browser->searchField(), close = e.browser->closeButton();
    EXPECT_EQ((std::vector<float>{search.x, search.y, search.w}),
              (std::vector<float>{32, 64, 320}));
    EXPECT_EQ((std::vector<float>{close.x, close.w}), (std::vector<float>{904, 64}));
    // All, four categories, Favourites, in one row from (32, 104).
    std::vector<std::string> labels;
    for (const auto& c : e.browser->chips()) labels.push_back(c.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"All", "Laser", "Drums", "Effects", "Subtle",
                                                "Favourites"}));
    EXPECT_EQ(e.chip("Laser")->box.x, 32 + 3 * 8 + 24 + 8);
    EXPECT_EQ(e.chip("Favourites")->box.w, 10 * 8 + 24 + 17);
    // Twenty rows in two columns: the second goes on with Subtle under its
    // header again.
    const auto rows = e.rows();
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0], "[Laser]");
    EXPECT_EQ(rows[15], "[Subtle]");
    EXPECT_EQ(rows[16], "Subtle 1");
    EXPECT_EQ(rows[17], "[Subtle]");
    EXPECT_EQ(rows[18], "Subtle 2");
    const Rect first = e.browser->rowBox(0), next = e.browser->rowBox(17);
    EXPECT_FLOAT_EQ(first.x, 32);
    EXPECT_FLOAT_EQ(first.y, 144);
    EXPECT_FLOAT_EQ(first.w, 936.0f / 5 - 8);
    EXPECT_FLOAT_EQ(next.x, 32 + 936.0f / 5);
    EXPECT_FLOAT_EQ(next.y, 144);
}

TEST(PresetBrowser, AHeaderNeverEndsAColumn) {
    // Fifteen presets of A fill rows 0 to 15, so B's header would end the column.
    std::vector<kit::FactoryPreset> list;
    for (int i = 0; i < 15; ++i)
        list.push_back(preset(std::string("A").append(std::to_string(i)), "A"));
    list.push_back(preset("B0", "B"));
    Browsing b("header", list);
    b.e().open();
    auto rows = b.e().rows();
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[16], "");
    EXPECT_EQ(rows[17], "[B]");
    EXPECT_EQ(rows[18], "B0");
    // With one row per column no empty row is put in.
    Browsing tiny("tiny", list, {1000, 200});
    tiny.e().open();
    EXPECT_EQ(tiny.e().browser->rowsPerColumn(), 1);
    EXPECT_EQ(tiny.e().rows().size(), 18u);
}

TEST(PresetBrowser, SearchNarrowsWithEveryKeyAndEscapeRestoresIt) {
    Browsing b("search");
    PresetEditor& e = b.e();
    e.open();
    e.click(e.browser->searchField());
    ASSERT_EQ(e.view.editing(), e.browser);
    e.type("la");
    EXPECT_EQ(e.browser->filtered().size(), 4u);  // every Laser preset by its category
    e.type("ser 2");
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"[Laser]", "Laser 2"}));
    e.key(KeyCommand::Enter);
    EXPECT_EQ(e.state.search, "laser 2");

    e.click(e.browser->searchField());
    e.type("drums");
    EXPECT_EQ(e.browser->filtered().size(), 5u);
    e.key(KeyCommand::Escape);  // ends the entry only
    EXPECT_TRUE(e.state.open);
    EXPECT_EQ(e.state.search, "laser 2");
    EXPECT_EQ(e.browser->filtered().size(), 1u);
    e.key(KeyCommand::Escape);
    EXPECT_FALSE(e.state.open);
    // Escape before anything is typed closes it at once.
    e.open();
    ASSERT_EQ(e.view.editing(), e.browser);
    e.key(KeyCommand::Escape);
    EXPECT_FALSE(e.state.open);
    EXPECT_FALSE(e.browser->interactive());
    EXPECT_FALSE(e.browser->capturesKeys());
    EXPECT_FALSE(e.browser->help());
}

// The caret is in Search from the opening on; a click that ends the entry
// also acts, here and elsewhere in the browser.
TEST(PresetBrowser, TheSearchEntryRunsWhileOpenAndAClickCommitsItAndActs) {
    Browsing b("commit");
    PresetEditor& e = b.e();
    e.open();
    ASSERT_EQ(e.view.editing(), e.browser);
    e.type("zzz");
    EXPECT_EQ(e.browser->filtered().size(), 0u);
    e.click(e.browser->searchField());  // stays in the entry
    e.type("z");
    EXPECT_EQ(e.browser->filtered().size(), 0u);
    e.click(e.chip("Laser")->box);
    EXPECT_EQ(e.state.search, "zzzz");
    EXPECT_EQ(e.state.category, "Laser");
    EXPECT_EQ(e.view.editing(), e.browser);
    EXPECT_TRUE(e.rows().empty());
    // Up and Down on an empty list load nothing.
    e.key(KeyCommand::Down);
    EXPECT_EQ(b.plugin.currentPresetName(), "");
    e.click(e.browser->closeButton());
    EXPECT_FALSE(e.state.open);
    EXPECT_EQ(e.view.editing(), nullptr);
}

TEST(PresetBrowser, ChipsFavouritesAndSearchCombine) {
    Browsing b("chips");
    PresetEditor& e = b.e();
    b.plugin.presets().setFavourite("Drums 2", true);
    b.plugin.presets().setFavourite("Drums 4", true);
    b.plugin.presets().setFavourite("Laser 1", true);
    e.open();
    e.click(e.chip("Drums")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"Drums 1", "Drums 2", "Drums 3", "Drums 4",
                                                  "Drums 5"}));  // no header rows
    e.click(e.chip("Favourites")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"Drums 2", "Drums 4"}));
    e.click(e.browser->searchField());
    e.type("4");
    e.key(KeyCommand::Enter);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"Drums 4"}));
    e.click(e.chip("All")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"[Drums]", "Drums 4"}));
    e.click(e.chip("Favourites")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"[Laser]", "Laser 4", "[Drums]", "Drums 4"}));
}

TEST(PresetBrowser, StarsToggleAtOnceAndRowsLoadWithTheBrowserOpen) {
    Browsing b("stars");
    PresetEditor& e = b.e();
    e.open();
    const Rect laser3 = e.rowOf("Laser 3");
    e.click(kit::ui::Point{laser3.x + 12, laser3.y + 12});
    EXPECT_TRUE(b.plugin.presets().isFavourite("Laser 3"));
    EXPECT_EQ(b.plugin.currentPresetName(), "");
    {
        std::ifstream list(b.folder.folder() / "favourites.list");
        std::string line;
        std::getline(list, line);
        EXPECT_EQ(line, "Laser 3");
    }

    e.click(e.chip("Favourites")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"[Laser]", "Laser 3"}));
    const Rect star = e.rowOf("Laser 3");
    e.click(kit::ui::Point{star.x + 23, star.y + 12});
    EXPECT_FALSE(b.plugin.presets().isFavourite("Laser 3"));
    EXPECT_TRUE(e.rows().empty());

    e.click(e.chip("Favourites")->box);
    e.click(e.rowOf("Drums 2"));  // right of the star
    EXPECT_EQ(b.plugin.currentPresetName(), "Drums 2");
    EXPECT_TRUE(e.state.open);
    // Header rows and empty space do nothing.
    e.click(e.browser->rowBox(0));
    e.click(kit::ui::Point{800, 500});
    EXPECT_EQ(b.plugin.currentPresetName(), "Drums 2");
}

TEST(PresetBrowser, UpAndDownStepThroughTheListedPresetsWithoutWrapping) {
    Browsing b("keys");
    PresetEditor& e = b.e();
    e.open();
    e.key(KeyCommand::Down);
    EXPECT_EQ(b.plugin.currentPresetName(), "Laser 1");
    e.key(KeyCommand::Up);
    EXPECT_EQ(b.plugin.currentPresetName(), "Laser 1");
    for (int i = 0; i < 4; ++i) e.key(KeyCommand::Down);
    EXPECT_EQ(b.plugin.currentPresetName(), "Drums 1");  // over the header
    b.plugin.loadPreset("Subtle 3");
    e.key(KeyCommand::Down);
    EXPECT_EQ(b.plugin.currentPresetName(), "Subtle 3");

    // With no current preset listed, Up takes the last listed.
    e.click(e.chip("Drums")->box);
    e.key(KeyCommand::Up);
    EXPECT_EQ(b.plugin.currentPresetName(), "Drums 5");
    e.click(e.chip("All")->box);
    b.plugin.dice();
    e.key(KeyCommand::Up);
    EXPECT_EQ(b.plugin.currentPresetName(), "Subtle 3");
}

TEST(PresetBrowser, WheelStaysWithinTheColumnsThatShowRowsAndStepsScrollIntoView) {
    // 120 presets of one category: eight columns of 17, each a header and 16
    // presets, five in view.
    std::vector<kit::FactoryPreset> list;
    for (int i = 0; i < 120; ++i)
        list.push_back(preset(std::string("P").append(std::to_string(1000 + i)), "P"));
    Browsing b("wheel", list);
    PresetEditor& e = b.e();
    e.open();
    const auto rows = e.rows();
    ASSERT_EQ(rows.size(), 128u);
    for (size_t top = 0; top < rows.size(); top += 17) EXPECT_EQ(rows[top], "[P]") << top;
    const kit::ui::Point inside{500, 300};
    e.view.scroll(inside, 1, false);
    EXPECT_EQ(e.state.scrollColumn, 0);
    for (int i = 0; i < 10; ++i) e.view.scroll(inside, -1, false);
    EXPECT_EQ(e.state.scrollColumn, 3);
    // Rows scrolled out of view are not pressed.
    e.click(kit::ui::Point{100, 174});
    EXPECT_EQ(b.plugin.currentPresetName(), "P1048");  // column 3, row 1 below its header
    e.view.scroll(inside, 1, false);
    EXPECT_EQ(e.state.scrollColumn, 2);

    // Stepping back to the first column brings it into view.
    b.plugin.loadPreset("P1001");
    e.key(KeyCommand::Up);
    EXPECT_EQ(e.state.scrollColumn, 0);
    b.plugin.loadPreset("P1118");
    e.key(KeyCommand::Down);
    EXPECT_EQ(e.state.scrollColumn, 3);
    // A chip or a new search starts at the first column.
    e.click(e.chip("All")->box);
    EXPECT_EQ(e.state.scrollColumn, 0);
}

TEST(PresetBrowser, TheListIsReadWhenTheBrowserOpens) {
    Browsing b("reread");
    PresetEditor& e = b.e();
    e.open();
    b.folder.addUserPreset("Late");
    e.frame();
    EXPECT_EQ(e.chip("User"), nullptr);
    e.click(*e.bar->box(Element::Name));
    e.click(*e.bar->box(Element::Name));
    ASSERT_NE(e.chip("User"), nullptr);
    EXPECT_EQ(e.rows().back(), "Late");
    // A preset whose file went away loads nothing and keeps the list.
    fs::remove(b.folder.folder() / "Late.txt");
    e.click(e.rowOf("Late"));
    EXPECT_EQ(b.plugin.currentPresetName(), "");
    EXPECT_EQ(e.rows().back(), "Late");
}

// Two editors on one folder, as two instances in a host: a star set in one
// shows in the other's open browser at its next frame. A star that cannot be
// written says why beside the search field and stars nothing.
TEST(PresetBrowser, StarsOfOtherInstancesShowAndAFailedStarSaysWhy) {
    Browsing b("shared");
    PresetEditor& e = b.e();
    e.open();
    PresetPlugin other;
    other.factory = shipped();
    PresetEditor second(other);
    second.open();
    const Rect laser3 = second.rowOf("Laser 3");
    second.click(kit::ui::Point{laser3.x + 12, laser3.y + 12});
    ASSERT_TRUE(other.presets().isFavourite("Laser 3"));

    EXPECT_TRUE(e.browser->animating());  // the file changed: a frame is due
    e.frame();
    EXPECT_FALSE(e.browser->animating());
    e.click(e.chip("Favourites")->box);
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"[Laser]", "Laser 3"}));
    e.click(e.chip("Favourites")->box);

    // A folder took the list's place.
    fs::remove(b.folder.folder() / "favourites.list");
    fs::create_directory(b.folder.folder() / "favourites.list");
    const Rect drums1 = e.rowOf("Drums 1");
    e.click(kit::ui::Point{drums1.x + 12, drums1.y + 12});
    EXPECT_FALSE(b.plugin.presets().isFavourite("Drums 1"));
    EXPECT_EQ(e.browser->notice().text(), "Star not saved: Is a directory");
    EXPECT_TRUE(fs::is_directory(b.folder.folder() / "favourites.list"));
    // It shows for a few seconds, or until the next click.
    EXPECT_TRUE(e.browser->animating());
    for (int i = 0; i < 60 * kit::ui::Notice::kSeconds + 1; ++i) e.frame();
    EXPECT_FALSE(e.browser->notice().shown());
    e.click(kit::ui::Point{drums1.x + 12, drums1.y + 12});
    ASSERT_TRUE(e.browser->notice().shown());
    e.click(e.chip("All")->box);
    EXPECT_FALSE(e.browser->notice().shown());
}

}  // namespace
}  // namespace uitest
