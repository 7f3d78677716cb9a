// The header's buttons through a View: the zoom cycle and help mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "preset_plugin.h"

namespace uitest {
namespace {

using kit::ui::Rect;

TEST(Header, ButtonsSitAtTheRightEnd) {
    PresetPlugin plugin;
    PresetEditor editor(plugin);
    const Rect help = editor.header->helpButton(), zoom = editor.header->zoomButton();
    EXPECT_EQ((std::vector<float>{help.x, help.y, help.w, help.h}),
              (std::vector<float>{888, 8, 32, 32}));
    EXPECT_EQ((std::vector<float>{zoom.x, zoom.y, zoom.w, zoom.h}),
              (std::vector<float>{928, 8, 56, 32}));
}

TEST(Header, ZoomButtonStepsThroughTheCycle) {
    struct Case {
        double from, to;
    };
    const Case cases[] = {{1.0, 1.5},  {1.5, 2.0},  {2.0, 0.75},  {0.75, 1.0},
                          {1.25, 1.5}, {3.0, 0.75}, {0.995, 1.5}, {0.5, 0.75}};
    for (const Case& c : cases) {
        PresetPlugin plugin;
        PresetEditor editor(plugin);
        plugin.setZoom(c.from);
        editor.click(editor.header->zoomButton());
        EXPECT_DOUBLE_EQ(plugin.zoom(), c.to) << "from " << c.from;
    }
    // The right edge of the button is outside it.
    PresetPlugin plugin;
    PresetEditor editor(plugin);
    const Rect zoom = editor.header->zoomButton();
    editor.click(kit::ui::Point{zoom.right(), zoom.y + 4});
    EXPECT_DOUBLE_EQ(plugin.zoom(), 1.0);
}

// On a screen too small for some zoom steps (the window's fitting zoom
// draws them lower) the button skips them and shows the zoom as drawn.
TEST(Header, ZoomButtonSkipsTheStepsTheScreenCannotHold) {
    struct Case {
        double largest;  // the largest zoom the screen holds
        double from, to;
        double shown;  // the zoom the button shows before the click
    };
    const Case cases[] = {
        {1.92, 1.0, 1.5, 1.0},   {1.92, 1.5, 0.75, 1.5}, {1.92, 3.0, 0.75, 1.92},
        {1.92, 0.75, 1.0, 0.75}, {1.2, 1.0, 0.75, 1.0},  {0.8, 0.75, 0.75, 0.75},
        {0.6, 1.0, 0.75, 0.6},   {2.56, 1.5, 2.0, 1.5},
    };
    for (const Case& c : cases) {
        PresetPlugin plugin;
        PresetEditor editor(plugin);
        editor.view.fittingZoom = [&](double zoom) { return std::min(zoom, c.largest); };
        plugin.setZoom(c.from);
        EXPECT_DOUBLE_EQ(editor.header->shownZoom(), c.shown) << c.largest << " " << c.from;
        editor.click(editor.header->zoomButton());
        EXPECT_DOUBLE_EQ(plugin.zoom(), c.to) << c.largest << " from " << c.from;
    }
}

TEST(Header, HelpButtonTogglesHelpModeAndClosesTheMenu) {
    PresetPlugin plugin;
    PresetEditor editor(plugin);
    const Rect help = editor.header->helpButton();
    editor.view.openMenu({kit::ui::MenuItem{}}, {500, 300});
    editor.header->press({help.x + 1, help.y + 1}, false);
    EXPECT_TRUE(editor.view.helpMode);
    EXPECT_EQ(editor.view.menu(), nullptr);

    // Pointing at the bar makes it the help target; the button clears it.
    editor.view.pointerMove({300, 20}, false);
    EXPECT_EQ(editor.view.helpTarget(), editor.bar);
    editor.header->press({help.x + 1, help.y + 1}, false);
    EXPECT_FALSE(editor.view.helpMode);
    EXPECT_EQ(editor.view.helpTarget(), nullptr);
    // Through the View: help mode lets the header's buttons work.
    editor.click(help);
    EXPECT_TRUE(editor.view.helpMode);
    editor.click(help);
    EXPECT_FALSE(editor.view.helpMode);
}

}  // namespace
}  // namespace uitest
