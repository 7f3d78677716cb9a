// Parameter changes from the editor reaching the host, and a parameter's
// context menu with the host's own entries.
#include "test_product.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace settingstest;
using kit::MenuItem;
using kithost::HostExtension;

// Every event the plug-in hands the host in push order, as (type, id, value).
struct Seen {
    uint16_t type;
    uint32_t id;
    // Gestures carry no value and are recorded with 0.
    double value;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen(const kithost::OutputEventList& out) {
    std::vector<Seen> events;
    for (uint32_t i = 0; i < out.size(); ++i) {
        const clap_event_header* e = out.get(i);
        if (e->type == CLAP_EVENT_PARAM_VALUE) {
            auto* v = reinterpret_cast<const clap_event_param_value*>(e);
            events.push_back({e->type, v->param_id, v->value});
        } else {
            // Anything that is not a value is read as a gesture, so this helper suits only output
            // made of those two kinds.
            auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
            events.push_back({e->type, g->param_id, 0});
        }
    }
    return events;
}

constexpr uint16_t kBegin = CLAP_EVENT_PARAM_GESTURE_BEGIN;
constexpr uint16_t kValue = CLAP_EVENT_PARAM_VALUE;
constexpr uint16_t kEnd = CLAP_EVENT_PARAM_GESTURE_END;

// Follows one drag from the editor calls to the host's event list. The stored value changes at
// once, while the events wait until the next process call.
TEST(EditorPath, AKnobDragReachesTheHostAsBeginValuesEnd) {
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    product.beginGesture(kAmount);
    for (double v : {51.0, 52.5, 140.0}) product.setFromEditor(kAmount, v);
    product.endGesture(kAmount);
    EXPECT_EQ(product.value(kAmount), 100);  // stored at once, clamped
    // One request for each call: the begin, three values and the end.
    EXPECT_EQ(host.calls().requestFlush, 5u);
    EXPECT_TRUE(host.calls().rescanFlags.empty()) << "no text rescan for a percent knob";

    kithost::OutputEventList out;
    rig.process(out);
    // The queued value is the clamped one: 140 goes out as 100, in step with what is stored.
    EXPECT_EQ(seen(out), (std::vector<Seen>{{kBegin, kAmount, 0},
                                            {kValue, kAmount, 51},
                                            {kValue, kAmount, 52.5},
                                            {kValue, kAmount, 100},
                                            {kEnd, kAmount, 0}}));
    // Processing emptied the queue, so a second block must not repeat the drag.
    out.clear();
    rig.process(out);
    EXPECT_TRUE(out.empty());
    // The gesture joins its three values into a single undo step.
    EXPECT_EQ(product.history().undoCount(), 1u);
}

TEST(EditorPath, SixHundredChangesWithoutProcessingDeliverTheLast511) {
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    // Sends 21 to 620 with no process call between them, more than the queue holds.
    for (int i = 1; i <= 600; ++i) product.setFromEditor(kFrequency, 20.0 + i);
    // The stored value follows the last call even though its event was dropped.
    EXPECT_EQ(product.value(kFrequency), 620);
    kithost::OutputEventList out;
    rig.process(out);
    const std::vector<Seen> events = seen(out);
    ASSERT_EQ(events.size(), 511u);
    EXPECT_EQ(events.front().value, 21);  // the oldest wait; later ones were dropped
    // 21 to 531 is 511 values; the 89 from 532 to 620 found no room.
    EXPECT_EQ(events.back().value, 531);
    // The ring is usable again at once.
    product.setFromEditor(kFrequency, 700);
    out.clear();
    // Flush empties the same queue as process, so changes also get out while no audio runs.
    product.flush(nullptr, out.clap());
    EXPECT_EQ(seen(out), (std::vector<Seen>{{kValue, kFrequency, 700}}));
}

// Their texts never change: the value reaches the host by its events alone, and
// a rescan before those arrive would tell a strict host the value changed unseen.
TEST(EditorPath, SteppedParametersAreRoundedAndAskForNoRescan) {
    kithost::Host host;
    Product product(host.clap());
    // Rounds to the nearest step, 0.7 to 1 and 0.2 below to 0. The events carry the rounded
    // values.
    product.setFromEditor(kShape, 0.7);
    EXPECT_EQ(product.value(kShape), 1);
    product.setFromEditor(kBypass, 0.2);
    EXPECT_TRUE(host.calls().rescanFlags.empty());
    kithost::OutputEventList out;
    product.flush(nullptr, out.clap());
    EXPECT_EQ(seen(out), (std::vector<Seen>{{kValue, kShape, 1}, {kValue, kBypass, 0}}));
}

// Each refused call must leave no trace: no stored value, no event and no flush request. 50 is the
// default of kAmount.
TEST(EditorPath, UnknownIdsAndNonFiniteValuesQueueNothing) {
    kithost::Host host;
    Product product(host.clap());
    product.setFromEditor(99, 1);
    product.setFromEditor(kAmount, std::nan(""));
    product.resetToDefault(99);
    EXPECT_FALSE(product.setFromText(99, "5"));
    EXPECT_EQ(product.value(kAmount), 50);
    kithost::OutputEventList out;
    product.flush(nullptr, out.clap());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(host.calls().requestFlush, 0u);
}

// Accepted text acts like a complete small drag, with its own begin and end and one undo step.
// Refused text must add nothing to either.
TEST(EditorPath, TypedTextIsOneChangeOrNone) {
    kithost::Host host;
    Product product(host.clap());
    EXPECT_TRUE(product.setFromText(kFrequency, "2.5 kHz"));
    EXPECT_EQ(product.value(kFrequency), 2500);
    EXPECT_EQ(product.history().undoCount(), 1u);
    EXPECT_FALSE(product.setFromText(kFrequency, "loud"));
    EXPECT_EQ(product.history().undoCount(), 1u);
    kithost::OutputEventList out;
    product.flush(nullptr, out.clap());
    // Exactly three events: this also shows that "loud" queued none.
    EXPECT_EQ(seen(out),
              (std::vector<Seen>{
                  {kBegin, kFrequency, 0}, {kValue, kFrequency, 2500}, {kEnd, kFrequency, 0}}));
    EXPECT_TRUE(product.setFromText(kShape, "Square"));
    EXPECT_TRUE(host.calls().rescanFlags.empty());
}

TEST(EditorPath, WithoutHostParamsEventsStillArrive) {
    kithost::Host host;
    host.disable(HostExtension::Params);
    Product product(host.clap());
    product.resetToDefault(kAmount);
    product.setFromEditor(kShape, 2);
    kithost::OutputEventList out;
    product.flush(nullptr, out.clap());
    // The reset brings begin, value and end, and the bare editor change brings one value. They
    // wait in the queue although the host could not be asked for a flush.
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(host.calls().requestFlush, 0u);
    EXPECT_TRUE(host.calls().rescanFlags.empty());
}

// Labels of a menu level, with "-" for separators and "[label]" for submenus.
std::vector<std::string> labels(const std::vector<MenuItem>& items) {
    // Covers one level only; a submenu's children need a call of their own.
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                out.push_back("-");
                break;
            case MenuItem::Kind::Submenu:
                out.push_back("[" + item.label + "]");
                break;
            case MenuItem::Kind::Title:
                // Marks a heading, which would otherwise look the same as a plain entry.
                out.push_back("#" + item.label);
                break;
            case MenuItem::Kind::Entry:
                out.push_back(item.label);
                break;
            case MenuItem::Kind::Check:
                out.push_back((item.checked ? "[x] " : "[ ] ") + item.label);
                break;
        }
    }
    return out;
}

TEST(ParamMenu, ResetEntryAloneWithoutAHostMenu) {
    kithost::Host host;
    host.disable(HostExtension::ContextMenu);
    Product product(host.clap());
    // An id the product does not know gives no menu at all, not even a reset entry.
    EXPECT_TRUE(product.paramMenu(99).empty());
    std::vector<MenuItem> menu = product.paramMenu(kFrequency);
    // The label shows the default in the parameter's own text form, 1000 as "1.00 kHz".
    ASSERT_EQ(labels(menu), std::vector<std::string>{"Reset to 1.00 kHz"});
    EXPECT_TRUE(menu[0].enabled);
    // The host was asked for both extension ids, the published one first.
    const auto& queries = host.calls().extensionQueries;
    auto first = std::find(queries.begin(), queries.end(), "clap.context-menu/1");
    auto draft = std::find(queries.begin(), queries.end(), "clap.context-menu.draft/0");
    // Both must be found before their order is compared: an id that was never queried would give
    // the end iterator, and the comparison would mean nothing.
    ASSERT_NE(first, queries.end());
    ASSERT_NE(draft, queries.end());
    EXPECT_LT(first, draft);

    // The menu was built before this change, so its action has to work on the product as it is
    // when clicked. The edit and the reset together leave one undo step.
    product.setFromEditor(kFrequency, 300);
    menu[0].action();
    EXPECT_EQ(product.value(kFrequency), 1000);
    EXPECT_EQ(product.history().undoCount(), 1u);
}

// Turns the host's flat list, where submenus are a begin and an end marker, into nested items. The
// reset entry stays first and one separator divides it from what the host adds.
TEST(ParamMenu, HostEntriesFollowASeparatorWithTheirSubmenus) {
    using HostItem = kithost::MenuItem;
    kithost::Host host;
    // "Deeper" sits inside "More" and holds nothing but a separator, so an item placed at the
    // wrong depth changes the labels checked below.
    host.answers().menuItems = {
        HostItem::title("Host"),
        HostItem::entry("Automate", 7),
        HostItem::checkEntry("Locked", 8, true, false),
        HostItem::beginSubmenu("More"),
        HostItem::entry("Inner", 9),
        HostItem::beginSubmenu("Deeper"),
        HostItem::separator(),
        HostItem::endSubmenu(),
        HostItem::endSubmenu(),
        HostItem::endSubmenu(),  // one too many: stays at the top level
        HostItem::entry("Last", 10),
    };
    Product product(host.clap());
    std::vector<MenuItem> menu = product.paramMenu(kAmount);
    // "Last" comes after the surplus end marker and must still land at the top level.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Reset to 50 %", "-", "#Host", "Automate",
                                                      "[x] Locked", "[More]", "Last"}));
    // All eleven items were accepted, the surplus end marker among them.
    EXPECT_EQ(host.calls().menuItemsAdded, std::vector<bool>(11, true));
    ASSERT_EQ(host.calls().menuPopulates.size(), 1u);
    // The host is told which parameter the menu belongs to, so that it can choose its entries.
    EXPECT_EQ(host.calls().menuPopulates[0],
              (kithost::MenuTarget{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kAmount}));
    // Checked and disabled are separate: "Locked" is ticked but cannot be chosen.
    EXPECT_TRUE(menu[4].checked);
    EXPECT_FALSE(menu[4].enabled);
    EXPECT_EQ(labels(menu[5].children), (std::vector<std::string>{"Inner", "[Deeper]"}));
    EXPECT_EQ(labels(menu[5].children[1].children), std::vector<std::string>{"-"});

    // Actions run after paramMenu has returned, so each must have kept its target and its host id.
    // The nested one goes first, and the calls must arrive as 9, then 7.
    menu[5].children[0].action();
    menu[3].action();
    const kithost::MenuTarget target{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, kAmount};
    EXPECT_EQ(host.calls().menuPerforms,
              (std::vector<kithost::MenuPerform>{{target, 9}, {target, 7}}));
}

// Two ways to get nothing: the host succeeds with an empty list, or has an entry but reports
// failure. Both leave the reset entry alone, with no separator after it.
TEST(ParamMenu, NoSeparatorWhenTheHostAddsNothingOrFails) {
    for (bool populateAnswer : {true, false}) {
        kithost::Host host;
        host.answers().menuPopulate = populateAnswer;
        if (!populateAnswer) host.answers().menuItems = {kithost::MenuItem::entry("X", 1)};
        Product product(host.clap());
        EXPECT_EQ(product.paramMenu(kShape).size(), 1u) << populateAnswer;
    }
}

// Drives the builder from the host's side with arguments that a well-behaved host would not send,
// and checks what is refused and what ends up in the menu.
TEST(ParamMenu, BuilderRefusesUnknownKindsAndMissingData) {
    kithost::Host host;
    // A host menu that calls the plug-in's builder directly.
    struct Probe {
        static bool populate(const clap_host*, const kit_clap_context_menu_target*,
                             const kit_clap_context_menu_builder* builder) {
            // Kinds 0 to 5 are known, so 6 is the first unknown one; adding it must fail as well.
            for (uint32_t kind = 0; kind <= 5; ++kind)
                EXPECT_TRUE(builder->supports(builder, kind));
            EXPECT_FALSE(builder->supports(builder, 6));
            EXPECT_FALSE(builder->add_item(builder, 6, nullptr));
            // An entry without data is refused, while a separator needs none and passes with the
            // same null.
            EXPECT_FALSE(builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY, nullptr));
            EXPECT_TRUE(builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR, nullptr));
            // A null label is accepted and becomes an empty string, the "" at the end of the
            // labels below.
            const kit_clap_context_menu_entry unnamed{nullptr, true, 3};
            EXPECT_TRUE(builder->add_item(builder, KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY, &unnamed));
            return true;
        }
    };
    // A host that offers only the draft id of the extension.
    static const kit_clap_host_context_menu draftMenu{Probe::populate, nullptr, nullptr, nullptr};
    // A copy of the working host with one function replaced. The lambda must convert to a plain
    // function pointer and so cannot capture, which is why draftMenu is static.
    clap_host draftHost = *host.clap();
    draftHost.get_extension = [](const clap_host*, const char* id) -> const void* {
        // Every other id gets null, so the menu can be reached through the draft id alone.
        return std::strcmp(id, KIT_CLAP_EXT_CONTEXT_MENU_COMPAT) == 0 ? &draftMenu : nullptr;
    };
    Product draftProduct(&draftHost);
    std::vector<MenuItem> menu = draftProduct.paramMenu(kAmount);
    // The first "-" is the divider before the host's part and the second is the separator the
    // probe added. The refused items left nothing behind.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Reset to 50 %", "-", "-", ""}));
    menu[3].action();  // the host has no perform: nothing happens
}

}  // namespace
