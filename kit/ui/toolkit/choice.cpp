/*
 * Makes one key per choice, where key i stands for the parameter value i, both when read and when
 * set.
 */
#include "kit/ui/toolkit/choice.h"

namespace kit::ui {
namespace {

std::vector<KeyItem> keysFor(const Plugin& plugin, uint32_t paramId) {
    const ParamInfo* info = plugin.params().find(paramId);
    std::vector<KeyItem> keys;
    for (std::string_view choice : info->choices) keys.push_back({info, std::string(choice)});
    return keys;
}

}  // namespace

Choice::Choice(Plugin& owner, uint32_t paramId, Rect area)
    : KeyRow(owner, area, keysFor(owner, paramId)) {}

bool Choice::isOn(size_t i) const {
    const double v = plugin.value(items[i].info->id);
    // The cast drops the fraction, so 2.7 lights key 2. Negative values are sorted out first,
    // since casting -1 to size_t is undefined.
    return v >= 0 && static_cast<size_t>(v) == i;
}

void Choice::activate(size_t i) {
    const uint32_t id = items[i].info->id;
    plugin.beginGesture(id);
    plugin.setFromEditor(id, static_cast<double>(i));
    plugin.endGesture(id);
}

}  // namespace kit::ui
