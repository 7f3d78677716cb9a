// Presets by name: the product's factory presets first, then the user's files.
// Loading one is one change of the history; saving one changes nothing.
#include "kit/plugin/plugin.h"
#include "kit/state/state_format.h"

namespace kit {

// Finds, loads, saves and lists presets by name, and tells whether the parameters still match the
// current one. Loading goes from findPreset to loadPresetText, which wraps the parse in a change
// bracket. Loading and saving both remember the parameter values under the preset's name, and
// presetModified compares against these.
PresetLibrary Plugin::presetLibraryFor(const clap_plugin_descriptor* descriptor) {
    // This runs in the constructor's initialiser list, before plugin_.desc is set, so it works
    // from the argument alone.
    const char* vendor = descriptor && descriptor->vendor ? descriptor->vendor : "";
    const char* id = descriptor && descriptor->id ? descriptor->id : "";
    return PresetLibrary(presetVendorLabel(vendor), id);
}

bool Plugin::loadPreset(std::string_view name) {
    std::optional<std::string> text = findPreset(name);
    return text && loadPresetText(name, *text);
}

std::optional<std::string> Plugin::findPreset(std::string_view name) const {
    if (!isPresetName(name)) return std::nullopt;
    for (const FactoryPreset& preset : factoryPresets()) {
        if (preset.name == name) return preset.text;
    }
    return presets_.readUserPreset(name);
}

bool Plugin::loadPresetText(std::string_view name, std::string_view text) {
    if (!isPresetName(name)) return false;
    beginChange();
    std::vector<ExtraNumber> numbers;
    std::vector<ExtraText> texts;
    const bool loaded = parseState(text, params_, numbers, &texts);
    if (loaded) {
        applyStateExtras(numbers, texts);
        currentPresetName_ = std::string(name);
        // Needs the new values and the new name in place, since it records both.
        notePresetValues();
    }
    // Runs after a failed parse too; otherwise the bracket would stay open and later changes would
    // nest inside it.
    endChange();
    return loaded;
}

bool Plugin::isFactoryPreset(std::string_view name) const {
    for (const FactoryPreset& preset : factoryPresets())
        if (preset.name == name) return true;
    return false;
}

bool Plugin::savePreset(std::string_view name, std::string* error) {
    std::string cleaned = cleanPresetName(name);
    // The cleaned name is tested, not the typed one, because the file is saved under it.
    if (isFactoryPreset(cleaned)) {
        if (error) *error = "\"" + cleaned + "\" is a factory preset";
        return false;
    }
    if (!presets_.writeUserPreset(cleaned, presetText(), error)) return false;
    currentPresetName_ = std::move(cleaned);
    notePresetValues();
    // The name is part of a snapshot, so the settled setting is taken again although no parameter
    // moved.
    settle();
    return true;
}

void Plugin::notePresetValues() const {
    presetValuesOf_ = currentPresetName_;
    presetValues_.clear();
    for (const ParamInfo& info : params_.table()) presetValues_.push_back(params_.value(info.id));
}

// A name that came back by undo, A/B or a loaded state is looked up once:
// its values are what the preset sets on top of the defaults.
bool Plugin::presetModified() const {
    if (currentPresetName_.empty()) return false;
    if (presetValuesOf_ != currentPresetName_) {
        // Noted before the lookup, so a preset that cannot be read is not searched for at every
        // call; its values stay empty and the size test below answers false.
        presetValuesOf_ = currentPresetName_;
        presetValues_.clear();
        const std::optional<std::string> text = findPreset(currentPresetName_);
        // Parsing into a separate set leaves the current setting untouched.
        ParamSet preset(params_.table());
        std::vector<ExtraNumber> numbers;
        if (!text || !parseState(*text, preset, numbers, nullptr)) return false;
        for (const ParamInfo& info : params_.table())
            presetValues_.push_back(preset.value(info.id));
    }
    const auto table = params_.table();
    if (presetValues_.size() != table.size()) return false;
    // The comparison is exact: with 0.5 in the preset, 0.6 counts as modified and a return to
    // exactly 0.5 does not. Extra numbers and texts are not compared.
    for (size_t i = 0; i < table.size(); ++i)
        if (params_.value(table[i].id) != presetValues_[i]) return true;
    return false;
}

std::vector<std::string> Plugin::presetNames() const {
    std::vector<std::string> names;
    for (const FactoryPreset& preset : factoryPresets()) names.push_back(preset.name);
    for (std::string& name : presets_.userPresetNames()) names.push_back(std::move(name));
    return names;
}

std::vector<PresetEntry> Plugin::presetEntries() const {
    // The kit:: is needed, since the plain name would find this member function instead of the
    // free one.
    return kit::presetEntries(factoryPresets(), presets_);
}

}  // namespace kit
