/*
 * Makes MenuItem values, one factory per kind, and translates an item back into the C record that
 * a builder's add_item expects. Fields a kind does not use stay at the struct's defaults, so an
 * item made here compares equal to the same item collected by MenuBuilder.
 */
#include "host/menu_item.h"

namespace kithost {

MenuItem MenuItem::entry(std::string label, clap_id action, bool enabled) {
    // The braces fill the members in declaration order: kind, label, enabled, checked, action. The
    // literal false is therefore the check mark.
    return {KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY, std::move(label), enabled, false, action};
}

MenuItem MenuItem::checkEntry(std::string label, clap_id action, bool checked, bool enabled) {
    // enabled comes before checked in the struct but after it in the parameters; swapping the two
    // would still compile.
    return {KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY, std::move(label), enabled, checked, action};
}

MenuItem MenuItem::separator() {
    // The members left out take their default initializers: unchecked, and CLAP_INVALID_ID as the
    // action.
    return {KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR, {}, true};
}

MenuItem MenuItem::beginSubmenu(std::string label, bool enabled) {
    return {KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU, std::move(label), enabled};
}

MenuItem MenuItem::endSubmenu() {
    return {KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU, {}, true};
}

MenuItem MenuItem::title(std::string label, bool enabled) {
    return {KIT_CLAP_CONTEXT_MENU_ITEM_TITLE, std::move(label), enabled};
}

bool addToBuilder(const kit_clap_context_menu_builder* builder, const MenuItem& item) {
    if (!builder || !builder->add_item) return false;
    switch (item.kind) {
        case KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY: {
            // The record lives on the stack and borrows the label's characters, so it is good only
            // during the add_item call; a builder that keeps the text has to copy it.
            const kit_clap_context_menu_entry e{item.label.c_str(), item.enabled, item.action};
            return builder->add_item(builder, item.kind, &e);
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY: {
            const kit_clap_context_menu_check_entry e{item.label.c_str(), item.enabled,
                                                      item.checked, item.action};
            return builder->add_item(builder, item.kind, &e);
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU: {
            const kit_clap_context_menu_submenu e{item.label.c_str(), item.enabled};
            return builder->add_item(builder, item.kind, &e);
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_TITLE: {
            const kit_clap_context_menu_item_title e{item.label.c_str(), item.enabled};
            return builder->add_item(builder, item.kind, &e);
        }
        default:
            // Separators and submenu ends carry no data; unknown kinds are
            // passed on as they are so a plug-in's refusal can be seen.
            return builder->add_item(builder, item.kind, nullptr);
    }
}

}  // namespace kithost
