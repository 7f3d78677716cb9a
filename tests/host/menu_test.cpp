/*
 * Sends menu items through the C builder interface with addToBuilder and compares what MenuBuilder
 * collected with what was sent. The second test covers refusals, and checks that a refused item is
 * counted but not stored.
 */
#include "host/menu_builder.h"
#include "host/menu_item.h"

#include <gtest/gtest.h>

#include <vector>

namespace kithost {
namespace {

TEST(Menu, EveryKindCrossesTheBuilderIntact) {
    const std::vector<MenuItem> items = {
        MenuItem::title("Probe", false),
        MenuItem::entry("Reset", 1),
        MenuItem::entry("Disabled", 2, false),
        MenuItem::checkEntry("Soft", 3, true),
        MenuItem::checkEntry("Hard", 4, false, false),
        MenuItem::separator(),
        MenuItem::beginSubmenu("More"),
        MenuItem::entry("Inner", 5),
        MenuItem::endSubmenu(),
    };
    MenuBuilder builder;
    // Order matters, since the vectors are compared element by element; the submenu's begin and
    // end are ordinary items in that sequence.
    for (const MenuItem& item : items) EXPECT_TRUE(addToBuilder(builder.clap(), item));
    EXPECT_EQ(builder.items(), items);
    EXPECT_EQ(builder.refusals(), 0u);
}

TEST(Menu, BuilderRefusesWhatItDoesNotSupport) {
    MenuBuilder builder;
    const kit_clap_context_menu_builder* b = builder.clap();
    builder.setSupported(KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, false);
    EXPECT_FALSE(b->supports(b, KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY));
    EXPECT_TRUE(b->supports(b, KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY));
    EXPECT_FALSE(b->supports(b, 99));

    EXPECT_FALSE(addToBuilder(b, MenuItem::checkEntry("Soft", 3, true)));
    EXPECT_FALSE(b->add_item(b, KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY, nullptr));
    EXPECT_FALSE(b->add_item(b, 99, nullptr));
    EXPECT_TRUE(addToBuilder(b, MenuItem::entry("Reset", 1)));
    EXPECT_EQ(builder.items(), std::vector<MenuItem>{MenuItem::entry("Reset", 1)});
    // The three are the switched-off check entry, the entry without data and the unknown kind 99.
    // The two supports() queries that answered false do not count.
    EXPECT_EQ(builder.refusals(), 3u);
    // Without a builder the helper itself has to answer false.
    EXPECT_FALSE(addToBuilder(nullptr, MenuItem::separator()));
}

}  // namespace
}  // namespace kithost
