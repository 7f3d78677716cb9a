// Popup menu layout, hover and clicks, with a fixed-width text measure.
#include "kit/ui/toolkit/popup_menu.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

using namespace kit::ui;
using Kind = MenuItem::Kind;

float measure(std::string_view text, bool) {
    return 7.0f * static_cast<float>(text.size());
}

MenuItem item(Kind kind, std::string label, bool enabled = true) {
    MenuItem i;
    i.kind = kind;
    i.label = std::move(label);
    i.enabled = enabled;
    return i;
}

// Title, entry, separator, a submenu of two entries, a disabled entry.
std::vector<MenuItem> sample(int* ran) {
    std::vector<MenuItem> items;
    items.push_back(item(Kind::Title, "Host"));
    items.push_back(item(Kind::Entry, "Reset to 1.00 kHz"));
    items.back().action = [ran] { ++*ran; };
    items.push_back(item(Kind::Separator, ""));
    MenuItem sub = item(Kind::Submenu, "Automation");
    sub.children.push_back(item(Kind::Entry, "Show"));
    sub.children.push_back(item(Kind::Check, "Learn"));
    sub.children.back().checked = true;
    sub.children.back().action = [ran] { *ran += 10; };
    items.push_back(std::move(sub));
    items.push_back(item(Kind::Entry, "Disabled", false));
    return items;
}

Point centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(PopupMenu, LayoutOfRowsAndPanel) {
    int ran = 0;
    PopupMenu menu(sample(&ran), {100, 50}, {1000, 600}, measure);
    const MenuPanel& p = menu.panels()[0];
    EXPECT_FLOAT_EQ(p.rect.x, 100);
    EXPECT_FLOAT_EQ(p.rect.y, 50);
    EXPECT_FLOAT_EQ(p.rect.w, 17 * 7.0f + 16 + 32);  // the widest row decides
    EXPECT_FLOAT_EQ(p.rect.h, 10 + 24 + 26 + 9 + 26 + 26);
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_FLOAT_EQ(p.rows[0].y, 55);
    EXPECT_FLOAT_EQ(p.rows[1].y, 79);
    EXPECT_FLOAT_EQ(p.rows[2].h, 9);
    EXPECT_FLOAT_EQ(p.rows[3].x, 105);
    EXPECT_FLOAT_EQ(p.rows[3].w, p.rect.w - 10);

    PopupMenu empty({}, {10, 10}, {1000, 600}, measure);
    EXPECT_FLOAT_EQ(empty.panels()[0].rect.w, 150);
    EXPECT_FLOAT_EQ(empty.panels()[0].rect.h, 10);
}

TEST(PopupMenu, PanelsStayInsideTheViewWithAMargin) {
    struct Case {
        Point anchor;
        float x, y;
    } cases[] = {
        {{990, 590}, 1000 - 4 - 167, 600 - 4 - 121},  // bottom-right corner
        {{-20, -20}, 4, 4},                           // beyond the top-left
        {{800, 10}, 800, 10},                         // fits
    };
    for (const Case& c : cases) {
        int ran = 0;
        PopupMenu menu(sample(&ran), c.anchor, {1000, 600}, measure);
        EXPECT_FLOAT_EQ(menu.panels()[0].rect.x, c.x) << c.anchor.x;
        EXPECT_FLOAT_EQ(menu.panels()[0].rect.y, c.y) << c.anchor.y;
    }
}

TEST(PopupMenu, SubmenusOpenOnHoverRightOrLeftAndCloseOnOtherRows) {
    int ran = 0;
    PopupMenu menu(sample(&ran), {100, 50}, {1000, 600}, measure);
    const Rect subRow = menu.panels()[0].rows[3];
    menu.hover(centre(subRow));
    ASSERT_EQ(menu.panels().size(), 2u);
    const MenuPanel& sub = menu.panels()[1];
    EXPECT_FLOAT_EQ(sub.rect.x, 100 + menu.panels()[0].rect.w - 2);
    EXPECT_FLOAT_EQ(sub.rect.y, subRow.y - 5);
    EXPECT_FLOAT_EQ(sub.rect.w, 150);  // a check row widens the inset, 150 still wins

    // Moving into the submenu keeps it; back onto the same parent row too.
    menu.hover(centre(menu.panels()[1].rows[0]));
    EXPECT_EQ(menu.panels()[1].hovered, 0);
    menu.hover(centre(subRow));
    EXPECT_EQ(menu.panels().size(), 2u);
    // The separator row of the parent closes it.
    menu.hover(centre(menu.panels()[0].rows[2]));
    EXPECT_EQ(menu.panels().size(), 1u);
    EXPECT_EQ(menu.panels()[0].hovered, 2);
    // Outside every panel: the last panel loses its highlight.
    menu.hover({900, 500});
    EXPECT_EQ(menu.panels()[0].hovered, -1);

    // Near the right edge the submenu opens on the left of its parent.
    PopupMenu edge(sample(&ran), {800, 50}, {1000, 600}, measure);
    edge.hover(centre(edge.panels()[0].rows[3]));
    ASSERT_EQ(edge.panels().size(), 2u);
    EXPECT_FLOAT_EQ(edge.panels()[1].rect.x, edge.panels()[0].rect.x + 2 - 150);
}

TEST(PopupMenu, ClicksRunEntriesAndIgnoreEverythingElse) {
    int ran = 0;
    PopupMenu menu(sample(&ran), {100, 50}, {1000, 600}, measure);
    const MenuPanel& p = menu.panels()[0];
    EXPECT_FALSE(menu.click(centre(p.rows[0])));             // title
    EXPECT_FALSE(menu.click(centre(p.rows[2])));             // separator
    EXPECT_FALSE(menu.click(centre(p.rows[3])));             // submenu row
    EXPECT_FALSE(menu.click(centre(p.rows[4])));             // disabled
    EXPECT_FALSE(menu.click({p.rect.x + 2, p.rect.y + 2}));  // panel margin
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(menu.click(centre(p.rows[1])));
    EXPECT_EQ(ran, 1);

    menu.hover(centre(menu.panels()[0].rows[3]));
    EXPECT_TRUE(menu.click(centre(menu.panels()[1].rows[1])));  // a check row in the submenu
    EXPECT_EQ(ran, 11);
    EXPECT_TRUE(menu.click({900, 500}));  // outside: finished, nothing runs
    EXPECT_EQ(ran, 11);
}

}  // namespace
}  // namespace uitest
