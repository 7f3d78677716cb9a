// The Window's preset widgets: where rebuild puts them and the browser
// state they share, which outlives every rebuild of the widget list.
#include <gtest/gtest.h>

#include "preset_plugin.h"
#include "probe_widget.h"

#include "kit/ui/window/window.h"

namespace uitest {
namespace {

using Element = kit::ui::PresetBar::Element;

template <class W>
W* find(kit::ui::View& view) {
    for (const auto& w : view.widgets())
        if (auto* found = dynamic_cast<W*>(w.get())) return found;
    return nullptr;
}

TEST(WindowPresets, HeaderBarAndBrowserFrameTheProductsWidgets) {
    PresetFolder folder("window");
    PresetPlugin plugin;
    plugin.layout = [](kit::ui::View& view) {
        view.add(std::make_unique<Probe>(kit::ui::Rect{0, 60, 1000, 500}, "product"));
    };
    {
        kit::ui::Window window(plugin, 1.0);
        const auto& widgets = window.view().widgets();
        ASSERT_EQ(widgets.size(), 2u);  // no factory presets: no bar, no browser
        EXPECT_NE(dynamic_cast<kit::ui::Header*>(widgets[0].get()), nullptr);
        EXPECT_FLOAT_EQ(widgets[0]->bounds.w, 1000);
        EXPECT_FLOAT_EQ(widgets[0]->bounds.h, 48);
    }
    plugin.factory = {preset("One", "A"), preset("Two", "B")};
    kit::ui::Window window(plugin, 1.0);
    kit::ui::View& view = window.view();
    const auto& widgets = view.widgets();
    ASSERT_EQ(widgets.size(), 4u);
    auto* bar = dynamic_cast<kit::ui::PresetBar*>(widgets[1].get());
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->bounds.x, 232);
    EXPECT_FLOAT_EQ(bar->bounds.w, 640);
    EXPECT_EQ(static_cast<Probe*>(widgets[2].get())->name, "product");
    auto* browser = dynamic_cast<kit::ui::PresetBrowser*>(widgets[3].get());
    ASSERT_NE(browser, nullptr);
    EXPECT_FLOAT_EQ(browser->bounds.y, 48);
    EXPECT_FLOAT_EQ(browser->bounds.w, 968);
    EXPECT_FLOAT_EQ(browser->bounds.h, 536);

    // Open the browser from the bar, choose a category and search.
    const kit::ui::Rect name = *bar->box(Element::Name);
    view.press({name.x + 4, name.y + 4}, false, false);
    view.release();
    EXPECT_TRUE(browser->interactive());
    browser->tick(0);
    const kit::ui::Rect chip = browser->chips().at(2).box;  // "B"
    view.press({chip.x + 2, chip.y + 2}, false, false);
    view.release();
    browser->commitEdit("tw");

    // A resize builds new widgets on the same state.
    ASSERT_TRUE(window.setSize(1200, 700));
    auto* rebuilt = find<kit::ui::PresetBrowser>(view);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FLOAT_EQ(rebuilt->bounds.w, 1168);
    EXPECT_TRUE(rebuilt->interactive());
    rebuilt->tick(0);  // its first tick reads the list
    ASSERT_EQ(rebuilt->rows().size(), 1u);
    EXPECT_EQ(rebuilt->rows()[0].text, "Two");
    rebuilt->keyCommand(kit::ui::KeyCommand::Escape);
    EXPECT_FALSE(rebuilt->interactive());
}

}  // namespace
}  // namespace uitest
