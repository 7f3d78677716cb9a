/*
 * Receives context-menu items from a plug-in through a C record of callbacks and keeps them as
 * owned values. The constructor points the record at two static functions, which find their object
 * again through ctx. An added item is tested against a bit mask of accepted kinds, then either
 * copied into a MenuItem and appended or counted as a refusal. Both callbacks read the same mask
 * through accepts(), so what is announced and what is taken agree.
 */
#include "host/menu_builder.h"

namespace kithost {
namespace {

std::string text(const char* s) {
    return s ? s : "";
}

}  // namespace

MenuBuilder::MenuBuilder() {
    // ctx holds this object's own address, so a copied record would go on filling the object it
    // was copied from; the class forbids copying for that.
    builder_.ctx = this;
    builder_.add_item = &MenuBuilder::addItem;
    builder_.supports = &MenuBuilder::supports;
}

void MenuBuilder::setSupported(kit_clap_context_menu_item_kind_t kind, bool supported) {
    // The kind is used as a shift count below, so values past the last kind are dropped first.
    if (kind > KIT_CLAP_CONTEXT_MENU_ITEM_TITLE) return;
    if (supported) {
        supported_ |= 1u << kind;
    } else {
        supported_ &= ~(1u << kind);
    }
}

// The supported mask is left as it was, so one builder can serve several menus with the same
// settings.
void MenuBuilder::clear() {
    items_.clear();
    refusals_ = 0;
}

bool MenuBuilder::accepts(kit_clap_context_menu_item_kind_t kind) const {
    // The range test must come first: shifting a 32-bit value by 32 or more is undefined.
    return kind <= KIT_CLAP_CONTEXT_MENU_ITEM_TITLE && (supported_ & (1u << kind)) != 0;
}

bool MenuBuilder::supports(const kit_clap_context_menu_builder* builder,
                           kit_clap_context_menu_item_kind_t kind) {
    return static_cast<const MenuBuilder*>(builder->ctx)->accepts(kind);
}

bool MenuBuilder::addItem(const kit_clap_context_menu_builder* builder,
                          kit_clap_context_menu_item_kind_t kind, const void* data) {
    auto* self = static_cast<MenuBuilder*>(builder->ctx);
    const bool needsData = kind != KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR &&
                           kind != KIT_CLAP_CONTEXT_MENU_ITEM_END_SUBMENU;
    // A refusal leaves the items untouched; a null record is caught here, before the casts below
    // read through it.
    if (!self->accepts(kind) || (needsData && !data)) {
        ++self->refusals_;
        return false;
    }
    MenuItem item;
    item.kind = kind;
    switch (kind) {
        case KIT_CLAP_CONTEXT_MENU_ITEM_ENTRY: {
            const auto* e = static_cast<const kit_clap_context_menu_entry*>(data);
            // The text is copied, so the plug-in may free its string after the call; a null label
            // becomes an empty one.
            item.label = text(e->label);
            item.enabled = e->is_enabled;
            item.action = e->action_id;
            break;
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_CHECK_ENTRY: {
            const auto* e = static_cast<const kit_clap_context_menu_check_entry*>(data);
            item.label = text(e->label);
            item.enabled = e->is_enabled;
            item.checked = e->is_checked;
            item.action = e->action_id;
            break;
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_BEGIN_SUBMENU: {
            const auto* e = static_cast<const kit_clap_context_menu_submenu*>(data);
            item.label = text(e->label);
            item.enabled = e->is_enabled;
            break;
        }
        case KIT_CLAP_CONTEXT_MENU_ITEM_TITLE: {
            const auto* e = static_cast<const kit_clap_context_menu_item_title*>(data);
            item.label = text(e->title);
            item.enabled = e->is_enabled;
            break;
        }
        // Only separators and submenu ends get this far, since accepts() has turned unknown kinds
        // away; they keep MenuItem's defaults.
        default:
            break;
    }
    self->items_.push_back(std::move(item));
    return true;
}

}  // namespace kithost
