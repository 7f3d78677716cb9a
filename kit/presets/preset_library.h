// The user's presets on disk, one "<name>.txt" state text each, and the list
// of favourite names ("favourites.list") beside them. The folder is found and
// the favourites are read on first use, not when a plug-in is built, so that
// scanning a plug-in touches no file. Several instances share the folder: a
// star is merged into the file as it stands under a lock, and
// refreshFavourites() picks up what others wrote. Files are replaced whole
// through atomic_file (symlinks followed, modes kept). No operation throws: an
// unusable folder lists nothing and refuses to save, saying why.
#pragma once

#include "kit/presets/factory_preset.h"

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Where a plug-in's presets live: "KIT_PRESETS"/id, else "APPDATA"/label/id,
// else (not on Windows) the user's data folder ("XDG_DATA_HOME", else
// "$HOME/.local/share")/label/id, else the temporary folder/label/id. Empty
// when none is known. One source file per platform (preset_folder_*.cpp).
std::filesystem::path resolvePresetFolder(std::string_view vendorLabel, std::string_view pluginId);
// The preset name a file stands for: its name without the last extension, or
// nothing when that name cannot be a preset name.
std::optional<std::string> presetNameOfFile(const std::filesystem::path& file);
// "vrm/kit" for the vendor "vrm", "Tolvo" for every other.
std::string presetVendorLabel(std::string_view vendor);

// Printable ASCII without <>:"/\|?*, then spaces and dots trimmed from both
// ends. The result is one plain file name (never "." or ".."), or empty.
std::string cleanPresetName(std::string_view name);

// A name the plug-in takes for a preset (from the editor, a host, a file or
// a state): at most kMaxPresetNameBytes and no control characters, so that
// it stays one line of the state text and one line on screen.
bool isPresetName(std::string_view name);

class PresetLibrary {
  public:
    explicit PresetLibrary(std::filesystem::path folder);
    // The folder is resolved from the label and the id on first use.
    PresetLibrary(std::string vendorLabel, std::string pluginId);

    const std::filesystem::path& folder() const;
    std::filesystem::path presetPath(std::string_view name) const;

    // Names of the user presets, sorted: the "<name>.txt" files whose name
    // is already clean, so that every listed name loads the file it names.
    std::vector<std::string> userPresetNames() const;
    // The file's text when it is a preset (as readPresetFile reads it).
    std::optional<std::string> readUserPreset(std::string_view name) const;
    // Replaces the file whole. False, with the system's reason in one line in
    // *error, when the name cleans to nothing or the file cannot be written.
    bool writeUserPreset(std::string_view name, std::string_view text,
                         std::string* error = nullptr);

    const std::set<std::string>& favourites() const;
    bool isFavourite(std::string_view name) const;
    // Adds or removes one name in "favourites.list" as the file stands now,
    // keeping every other line. False, with one line in *error, when the file
    // cannot be written; the stars then stay as they were.
    bool setFavourite(std::string_view name, bool on, std::string* error = nullptr);
    // Reads "favourites.list" again when it changed since it was last read
    // or written here; true when that changed the stars.
    bool refreshFavourites() const;
    // Whether "favourites.list" changed since it was last read or written here.
    bool favouritesChanged() const { return favouritesStamp() != favouritesRead_; }

  private:
    struct FileStamp {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::filesystem::path favouritesPath() const;
    std::optional<FileStamp> favouritesStamp() const;

    mutable std::optional<std::filesystem::path> folder_;
    mutable std::optional<std::set<std::string>> favourites_;
    mutable std::optional<FileStamp> favouritesRead_;
    std::string vendorLabel_;
    std::string pluginId_;
};

struct PresetEntry {
    std::string name;
    std::string category;  // "User" for the user's presets
    bool favourite = false;
};

struct PresetFilter {
    std::string search;    // empty: no search
    std::string category;  // empty: every category
    bool favouritesOnly = false;
};

inline constexpr std::string_view kUserCategory = "User";

std::vector<PresetEntry> presetEntries(std::span<const FactoryPreset> factory,
                                       const PresetLibrary& library);
std::vector<std::string> presetCategories(const std::vector<PresetEntry>& entries);
std::vector<PresetEntry> filterPresets(const std::vector<PresetEntry>& entries,
                                       const PresetFilter& filter);

}  // namespace kit
