/*
 * Keeps a user's presets as one text file each in a folder, beside a list of favourite names, and
 * builds the filtered lists a browser shows. Names pass through cleanPresetName on their way to a
 * path, so reading, writing and listing agree on the file. The folder and the favourites are found
 * on first use and then cached in the object. File errors end as empty results or false rather
 * than as exceptions. presetEntries joins factory and user presets, and the category and filter
 * functions work on that list alone.
 */
#include "kit/preset_library.h"

#include "kit/preset_file.h"
#include "kit/random_seed.h"
#include "kit/text_limits.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPresetExtension = ".txt";
// The extension differs from that of presets, so userPresetNames passes over this file.
constexpr std::string_view kFavouritesFile = "favourites.list";

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::error_code ec;
    // The error code overload turns a failed lookup into "not a regular file" instead of an
    // exception.
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// Writes `data` beside `target` and renames it over `target`, so that a full
// disk or a crash mid-write leaves the old file as it was.
bool replaceFile(const fs::path& target, std::string_view data) {
    // A failure to create the folder is not checked here; it shows when the temporary file cannot
    // be opened.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // In the same folder, so that the rename stays within one file system. The random number keeps
    // two writers apart, and the .tmp ending keeps a leftover out of the preset list.
    const fs::path temp = target.parent_path() / std::string(".")
                                                     .append(target.filename().string())
                                                     .append(".")
                                                     .append(std::to_string(randomSeed()))
                                                     .append(".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), std::streamsize(data.size()));
        // Closing flushes the last bytes, so a full disk may show only here; hence the check comes
        // after. Windows also needs the file closed before it can be renamed.
        out.close();
        if (out.fail()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

// Folds only A to Z, whatever the locale; the bytes of UTF-8 letters must match exactly.
bool equalIgnoringAsciiCase(char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

bool containsIgnoringAsciiCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       equalIgnoringAsciiCase) != text.end();
}

}  // namespace

std::string presetVendorLabel(std::string_view vendor) {
    return vendor == "vrm" ? "vrm/kit" : "Tolvo";
}

// Keeps printable ASCII except characters that file systems refuse, then trims spaces and dots at
// both ends: "..A/B: Lead. " becomes "AB Lead". A name of other characters alone ends up empty,
// which callers must treat as no name.
std::string cleanPresetName(std::string_view name) {
    constexpr std::string_view kRefused = "<>:\"/\\|?*";
    std::string out;
    for (char c : name) {
        if (c >= 0x20 && c <= 0x7E && kRefused.find(c) == std::string_view::npos) out += c;
    }
    auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    while (!out.empty() && trimmed(out.back())) out.pop_back();
    size_t start = 0;
    while (start < out.size() && trimmed(out[start])) ++start;
    return out.substr(start);
}

// Looser than cleanPresetName: UTF-8, slashes and even an empty name pass. The cast keeps bytes
// from 0x80 up from counting as negative, and so as control characters, where char is signed.
bool isPresetName(std::string_view name) {
    return name.size() <= kMaxPresetNameBytes && std::none_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

PresetLibrary::PresetLibrary(fs::path folder) : folder_(std::move(folder)) {}

// The folder is not looked up here but at the first call of folder().
PresetLibrary::PresetLibrary(std::string vendorLabel, std::string pluginId)
    : vendorLabel_(std::move(vendorLabel)), pluginId_(std::move(pluginId)) {}

const fs::path& PresetLibrary::folder() const {
    // An empty result is kept as well, so the lookup is not repeated; callers test for an empty
    // path, which means there is nowhere to store.
    if (!folder_) folder_ = resolvePresetFolder(vendorLabel_, pluginId_);
    return *folder_;
}

// Names that differ only in dropped characters share one file: "A/B" and "AB" both lead to AB.txt.
fs::path PresetLibrary::presetPath(std::string_view name) const {
    return folder() / (cleanPresetName(name) + std::string(kPresetExtension));
}

std::vector<std::string> PresetLibrary::userPresetNames() const {
    try {
        std::vector<std::string> names;
        if (folder().empty()) return names;
        std::error_code ec;
        for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            if (path.extension() != kPresetExtension) continue;
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            std::optional<std::string> name = presetNameOfFile(path);
            // A file whose name would change in cleaning is left out, because presetPath would
            // lead from that name to another file.
            if (name && cleanPresetName(*name) == *name) names.push_back(std::move(*name));
        }
        // An error midway gives an empty list rather than a partial one.
        if (ec) return {};
        // Directory order is unspecified; sorting by bytes puts capitals before small letters.
        std::sort(names.begin(), names.end());
        return names;
    } catch (...) {
        return {};
    }
}

std::optional<std::string> PresetLibrary::readUserPreset(std::string_view name) const {
    try {
        if (folder().empty() || cleanPresetName(name).empty()) return std::nullopt;
        return readPresetFile(presetPath(name), nullptr);
    } catch (...) {
        return std::nullopt;
    }
}

bool PresetLibrary::writeUserPreset(std::string_view name, std::string_view text) {
    try {
        if (folder().empty() || cleanPresetName(name).empty()) return false;
        return replaceFile(presetPath(name), text);
    } catch (...) {
        return false;
    }
}

const std::set<std::string>& PresetLibrary::favourites() const {
    if (favourites_) return *favourites_;
    // The set exists before the file is read, so a missing or unreadable list counts as loaded and
    // empty and is not tried again.
    favourites_.emplace();
    try {
        std::optional<std::string> text =
            folder().empty() ? std::nullopt : readWholeFile(folder() / kFavouritesFile);
        std::string_view rest = text ? std::string_view(*text) : std::string_view();
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            // Without a final newline, end is npos and substr takes the whole rest, so the last
            // name still counts.
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (!line.empty()) favourites_->emplace(line);
        }
    } catch (...) {
        favourites_->clear();
    }
    return *favourites_;
}

bool PresetLibrary::isFavourite(std::string_view name) const {
    const auto& set = favourites();
    return set.find(std::string(name)) != set.end();
}

void PresetLibrary::setFavourite(std::string_view name, bool on) {
    try {
        // Loads the stored list first; otherwise the rewrite below would drop the names already in
        // the file.
        favourites();
        if (on)
            favourites_->emplace(name);
        else
            favourites_->erase(std::string(name));
        // The change in memory stands even when there is no folder or the write fails; it then
        // lasts as long as this object.
        if (folder().empty()) return;
        std::string text;
        for (const std::string& favourite : *favourites_) {
            text += favourite;
            text += '\n';
        }
        replaceFile(folder() / kFavouritesFile, text);
    } catch (...) {
    }
}

std::vector<PresetEntry> presetEntries(std::span<const FactoryPreset> factory,
                                       const PresetLibrary& library) {
    std::vector<PresetEntry> entries;
    for (const FactoryPreset& preset : factory)
        entries.push_back({preset.name, preset.category, library.isFavourite(preset.name)});
    for (std::string& name : library.userPresetNames()) {
        // Read before the name is moved into the entry, after which it could no longer be looked
        // up.
        const bool favourite = library.isFavourite(name);
        entries.push_back({std::move(name), std::string(kUserCategory), favourite});
    }
    return entries;
}

// Categories come in order of first appearance, so with the list from presetEntries the factory
// ones lead.
std::vector<std::string> presetCategories(const std::vector<PresetEntry>& entries) {
    std::vector<std::string> categories;
    for (const PresetEntry& entry : entries) {
        if (std::find(categories.begin(), categories.end(), entry.category) == categories.end())
            categories.push_back(entry.category);
    }
    return categories;
}

// An entry must meet every condition that is set, and the order is kept. The search text may match
// the name or the category: "bas" finds both a preset called "Sub Bass" and everything in a
// category "Bass".
std::vector<PresetEntry> filterPresets(const std::vector<PresetEntry>& entries,
                                       const PresetFilter& filter) {
    std::vector<PresetEntry> kept;
    for (const PresetEntry& entry : entries) {
        const bool found = filter.search.empty() ||
                           containsIgnoringAsciiCase(entry.name, filter.search) ||
                           containsIgnoringAsciiCase(entry.category, filter.search);
        if (!found) continue;
        if (!filter.category.empty() && entry.category != filter.category) continue;
        if (filter.favouritesOnly && !entry.favourite) continue;
        kept.push_back(entry);
    }
    return kept;
}

}  // namespace kit
