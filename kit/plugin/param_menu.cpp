// A parameter's context menu: our own reset entry, then whatever the host
// adds through its context-menu extension, with submenus as the host nests them.
#include "kit/plugin/plugin.h"

#include <vector>

namespace kit {
namespace {

// Collects what the host adds to a parameter's menu. paramMenu makes the reset entry, then passes
// the host's populate a builder whose ctx points at a MenuBuild on its stack; the host calls
// builderAddItem once per item, which appends to the innermost open level. Once populate returns,
// the finished items move behind the reset entry, and each entry later calls the host's perform by
// itself.
struct MenuBuild {
    const clap_host* host;
    const kit_clap_host_context_menu* menu;
    kit_clap_context_menu_target target;
    std::vector<MenuItem> items;
    std::vector<std::vector<MenuItem>*> levels;  // innermost last; the top level stays

    std::vector<MenuItem>& current() { return *levels.back(); }

    void addEntry(const char* label, bool enabled, bool checkable, bool checked, clap_id action) {
        MenuItem item;
        item.label = label ? label : "";
        item.kind = checkable ? MenuItem::Kind::Check : MenuItem::Kind::Entry;
        item.enabled = enabled;
        item.checked = checked;
        // Everything is captured by value because the MenuBuild is gone by the time the user picks
        // the entry.
        item.action = [host = host, menu = menu, target = target, action] {
            if (menu->perform) menu->perform(host, &target, action);
        };
        current().push_back(std::move(item));
    }

    void add(MenuItem::Kind kind, const char* label, bool enabled) {
        MenuItem item;
        item.kind = kind;
        item.label = label ? label : "";
        item.enabled = enabled;
        current().push_back(std::move(item));
    }
};

bool CLAP_ABI builderSupports(const kit_clap_context_menu_builder*,
                              kit_clap_context_menu_item_kind_t kind) {
    // Title is taken as the highest kind; builderAddItem refuses by the same bound, so a new kind
    // must be added in both.
    return kind <= KIT_CLAP_CONTEXT_MENU_ITEM_TITLE;
}

bool CLAP_ABI builderAddItem(const kit_clap_context_menu_builder* builder,
                             kit_clap_context_menu_item_kind_t kind, const void* data) {
    // The caller is the host, across a C interface, so an exception such as a failed allocation
    // becomes false here.
    try {
        MenuBuild& build = *static_cast<MenuBuild*>(builder->ctx);
        // Separators and submenu ends carry nothing to read, so null data is accepted for these
        // two kinds only.
        const bool needsData = kind != KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR &&
                               kind != KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU;
        if (kind > KIT_CLAP_CONTEXT_MENU_ITEM_TITLE || (needsData && !data)) return false;
        switch (kind) {
            case KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY: {
                auto* e = static_cast<const kit_clap_context_menu_entry*>(data);
                build.addEntry(e->label, e->is_enabled, false, false, e->action_id);
                break;
            }
            case KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY: {
                auto* e = static_cast<const kit_clap_context_menu_check_entry*>(data);
                build.addEntry(e->label, e->is_enabled, true, e->is_checked, e->action_id);
                break;
            }
            case KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR:
                build.add(MenuItem::Kind::Separator, nullptr, true);
                break;
            case KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU: {
                auto* s = static_cast<const kit_clap_context_menu_submenu*>(data);
                build.add(MenuItem::Kind::Submenu, s->label, s->is_enabled);
                // The pointer stays valid because only the innermost level grows: the vector
                // holding this submenu gets no new items, and so cannot move them, until the
                // submenu is closed.
                build.levels.push_back(&build.current().back().children);
                break;
            }
            case KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU:
                // An end without a matching begin is ignored, so current() always has the top
                // level to return.
                if (build.levels.size() > 1) build.levels.pop_back();
                break;
            case KIT_CLAP_CONTEXT_MENU_ITEM_TITLE: {
                auto* t = static_cast<const kit_clap_context_menu_item_title*>(data);
                build.add(MenuItem::Kind::Title, t->title, t->is_enabled);
                break;
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The host's context-menu extension, by its name or the draft's; null without one.
const kit_clap_host_context_menu* hostMenuOf(const Plugin& plugin) {
    const auto* menu = plugin.hostExtension<kit_clap_host_context_menu>(KIT_CLAP_EXT_CONTEXT_MENU);
    if (!menu)
        menu = plugin.hostExtension<kit_clap_host_context_menu>(KIT_CLAP_EXT_CONTEXT_MENU_COMPAT);
    // An extension without populate counts as none, which lets paramMenu call it unchecked.
    return menu && menu->populate ? menu : nullptr;
}

}  // namespace

bool Plugin::hostHasParamMenu() const {
    return hostMenuOf(*this) != nullptr;
}

std::vector<MenuItem> Plugin::paramMenu(uint32_t id) {
    std::vector<MenuItem> menu;
    const ParamInfo* info = params_.find(id);
    // An unknown id gives an empty menu, without even the reset entry.
    if (!info) return menu;

    MenuItem reset;
    reset.label = "Reset to " + format(*info, info->defaultValue);
    // Holds the id and not `info`; resetToDefault looks the parameter up again and makes the
    // change as a full gesture. The plug-in must outlive the menu.
    reset.action = [this, id] { resetToDefault(id); };
    menu.push_back(std::move(reset));

    const kit_clap_host_context_menu* hostMenu = hostMenuOf(*this);
    if (!hostMenu) return menu;

    MenuBuild build{host_, hostMenu, {KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, id}, {}, {}};
    // The top level has to be in place before populate runs, since current() reads the last level
    // without a check. It points into `build` itself, which therefore must not be copied or moved.
    build.levels.push_back(&build.items);
    const kit_clap_context_menu_builder builder{&build, builderAddItem, builderSupports};
    // If populate reports failure, items it had already added are dropped, and the separator
    // appears only when host items follow it.
    if (hostMenu->populate(host_, &build.target, &builder) && !build.items.empty()) {
        MenuItem separator;
        separator.kind = MenuItem::Kind::Separator;
        menu.push_back(std::move(separator));
        for (MenuItem& item : build.items) menu.push_back(std::move(item));
    }
    return menu;
}

}  // namespace kit
