// The builder a host passes to a plug-in's context-menu populate: it keeps
// the items the plug-in adds, as MenuItems, in order.
#pragma once

#include "host/menu_item.h"

#include "clap_extras.h"

#include <cstdint>
#include <vector>

namespace kithost {

class MenuBuilder {
  public:
    MenuBuilder();
    MenuBuilder(const MenuBuilder&) = delete;
    MenuBuilder& operator=(const MenuBuilder&) = delete;

    const kit_clap_context_menu_builder* clap() const { return &builder_; }

    // Kinds supports() answers true for and add_item accepts; all six by default.
    void setSupported(kit_clap_context_menu_item_kind_t kind, bool supported);

    const std::vector<MenuItem>& items() const { return items_; }
    // add_item calls refused for an unsupported kind or missing item data.
    uint32_t refusals() const { return refusals_; }
    void clear();

  private:
    static bool addItem(const kit_clap_context_menu_builder* builder,
                        kit_clap_context_menu_item_kind_t kind, const void* data);
    static bool supports(const kit_clap_context_menu_builder* builder,
                         kit_clap_context_menu_item_kind_t kind);
    bool accepts(kit_clap_context_menu_item_kind_t kind) const;

    kit_clap_context_menu_builder builder_;
    uint32_t supported_ = (1u << (KIT_CLAP_CONTEXT_MENU_ITEM_TITLE + 1)) - 1;
    std::vector<MenuItem> items_;
    uint32_t refusals_ = 0;
};

}  // namespace kithost
