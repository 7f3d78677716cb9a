/*
 * Builds a key row from parameter entries and ties each key to its parameter. No on/off state is
 * kept here: isOn() reads the plugin on each call.
 */
#include "kit/ui/toolkit/toggles.h"

namespace kit::ui {
namespace {

std::vector<KeyItem> keysFor(const Plugin& plugin, const std::vector<ToggleEntry>& entries) {
    std::vector<KeyItem> keys;
    for (const ToggleEntry& e : entries) {
        // The id must be one the plugin knows, since the key's info is dereferenced later without
        // a test.
        const ParamInfo* info = plugin.params().find(e.paramId);
        keys.push_back({info, e.label.empty() ? std::string(info->name) : e.label});
    }
    return keys;
}

}  // namespace

Toggles::Toggles(Plugin& owner, Rect area, const std::vector<ToggleEntry>& entries)
    : KeyRow(owner, area, keysFor(owner, entries)) {}

bool Toggles::isOn(size_t i) const {
    return plugin.value(items[i].info->id) > 0.5;
}

void Toggles::activate(size_t i) {
    const uint32_t id = items[i].info->id;
    plugin.beginGesture(id);
    // Writes a full 0 or 1, so a parameter at 0.7 goes to 0.
    plugin.setFromEditor(id, isOn(i) ? 0.0 : 1.0);
    plugin.endGesture(id);
}

}  // namespace kit::ui
