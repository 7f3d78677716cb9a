// One context-menu item as plain data, in both directions: the items the
// host adds to a plug-in's builder, and the items a plug-in adds to ours.
#pragma once

#include "clap_extras.h"

#include <cstdint>
#include <string>

namespace kithost {

struct MenuItem {
    kit_clap_context_menu_item_kind_t kind = KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY;
    std::string label;  // the title's text for a title item
    bool enabled = true;
    bool checked = false;  // check entries only
    clap_id action = CLAP_INVALID_ID;

    static MenuItem entry(std::string label, clap_id action, bool enabled = true);
    static MenuItem checkEntry(std::string label, clap_id action, bool checked,
                               bool enabled = true);
    static MenuItem separator();
    static MenuItem beginSubmenu(std::string label, bool enabled = true);
    static MenuItem endSubmenu();
    static MenuItem title(std::string label, bool enabled = true);

    bool operator==(const MenuItem&) const = default;
};

// Hands `item` to `builder` as the record its kind calls for; returns what
// the builder's add_item answered (false for a null builder).
bool addToBuilder(const kit_clap_context_menu_builder* builder, const MenuItem& item);

}  // namespace kithost
