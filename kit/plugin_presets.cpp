// Presets by name: the product's factory presets first, then the user's files.
// Loading one is one change of the history; saving one changes nothing.
#include "kit/plugin.h"
#include "kit/state_format.h"

namespace kit {

// A missing descriptor or field counts as empty text, so a library can be made in any case.
PresetLibrary Plugin::presetLibraryFor(const clap_plugin_descriptor* descriptor) {
    const char* vendor = descriptor && descriptor->vendor ? descriptor->vendor : "";
    const char* id = descriptor && descriptor->id ? descriptor->id : "";
    return PresetLibrary(presetVendorLabel(vendor), id);
}

bool Plugin::loadPreset(std::string_view name) {
    std::optional<std::string> text = findPreset(name);
    return text && loadPresetText(name, *text);
}

// Factory presets are searched first, so a user file of the same name is never reached; savePreset
// refuses such names for its part.
std::optional<std::string> Plugin::findPreset(std::string_view name) const {
    if (!isPresetName(name)) return std::nullopt;
    for (const FactoryPreset& preset : factoryPresets()) {
        if (preset.name == name) return preset.text;
    }
    return presets_.readUserPreset(name);
}

// endChange runs on failure too, so that the change opened here is always closed.
bool Plugin::loadPresetText(std::string_view name, std::string_view text) {
    if (!isPresetName(name)) return false;
    beginChange();
    std::vector<ExtraNumber> numbers;
    std::vector<ExtraText> texts;
    const bool loaded = parseState(text, params_, numbers, &texts);
    if (loaded) {
        applyStateExtras(numbers, texts);
        // Set after applyStateExtras, which may take a preset name from the text itself; the name
        // asked for wins.
        currentPresetName_ = std::string(name);
    }
    endChange();
    return loaded;
}

bool Plugin::isFactoryPreset(std::string_view name) const {
    for (const FactoryPreset& preset : factoryPresets())
        if (preset.name == name) return true;
    return false;
}

bool Plugin::savePreset(std::string_view name, std::string* error) {
    // Cleaned before the factory check, so that the check sees the name the file will get: "Lead."
    // is refused when a factory preset is called "Lead".
    std::string cleaned = cleanPresetName(name);
    if (isFactoryPreset(cleaned)) {
        if (error) *error = "\"" + cleaned + "\" is a factory preset";
        return false;
    }
    if (!presets_.writeUserPreset(cleaned, presetText(), error)) return false;
    // Reached only after a successful write; a failed save leaves the current name as it was.
    currentPresetName_ = std::move(cleaned);
    settle();
    return true;
}

std::vector<std::string> Plugin::presetNames() const {
    std::vector<std::string> names;
    for (const FactoryPreset& preset : factoryPresets()) names.push_back(preset.name);
    for (std::string& name : presets_.userPresetNames()) names.push_back(std::move(name));
    return names;
}

std::vector<PresetEntry> Plugin::presetEntries() const {
    return kit::presetEntries(factoryPresets(), presets_);
}

}  // namespace kit
