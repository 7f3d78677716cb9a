/*
 * Keeps user presets as files in one folder, tracks the favourite names beside them, and builds
 * the lists a preset browser shows. A name is cleaned before it becomes a path, and listing keeps
 * only names that cleaning leaves alone, so listing, reading and writing agree on the file. The
 * folder and the favourites are cached in mutable members that const methods fill, so threads must
 * not share one PresetLibrary without a lock. presetEntries feeds presetCategories and
 * filterPresets, which work on its result alone.
 */
#include "kit/presets/preset_library.h"

#include "atomic_file.h"
#include "kit/presets/preset_file.h"
#include "kit/presets/random_seed.h"
#include "kit/state/text_limits.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPresetExtension = ".txt";
constexpr std::string_view kFavouritesFile = "favourites.list";

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// The favourite names of a "favourites.list" text: its non-empty lines, with
// one carriage return dropped from each.
std::set<std::string> parseFavourites(std::string_view rest) {
    std::set<std::string> names;
    while (!rest.empty()) {
        // "A\r\n\nB" gives A and B: the blank line is skipped, and the last line needs no line
        // feed because substr then takes all that is left.
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) names.emplace(line);
    }
    return names;
}

// The set is sorted, so equal sets give equal text. A name must hold no line feed, or it would be
// read back as two names.
std::string favouritesText(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name;
        text += '\n';
    }
    return text;
}

bool equalIgnoringAsciiCase(char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// An empty part matches at begin(), which in an empty text is also end() and reads as not found;
// filterPresets therefore handles an empty search before calling this.
bool containsIgnoringAsciiCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       equalIgnoringAsciiCase) != text.end();
}

}  // namespace

// The label is part of the folder's path, so changing one leaves presets already saved under the
// old path unseen.
std::string presetVendorLabel(std::string_view vendor) {
    return vendor == "vrm" ? "vrm/kit" : "Tolvo";
}

std::string cleanPresetName(std::string_view name) {
    constexpr std::string_view kRefused = "<>:\"/\\|?*";
    std::string out;
    for (char c : name) {
        // Bytes from 0x80 up fail this test whether char is signed or not, so each byte of a UTF-8
        // letter is dropped.
        if (c >= 0x20 && c <= 0x7E && kRefused.find(c) == std::string_view::npos) out += c;
    }
    // Trimming comes after the filter, which can bring new spaces or dots to the ends: "Pad .?"
    // becomes "Pad ." and then "Pad". A name of dots alone ends up empty here.
    auto trimmed = [](char c) { return c == ' ' || c == '.'; };
    while (!out.empty() && trimmed(out.back())) out.pop_back();
    size_t start = 0;
    while (start < out.size() && trimmed(out[start])) ++start;
    return out.substr(start);
}

// Looser than cleanPresetName: bytes from 0x80 up and an empty name pass. The cast matters where
// char is signed, since such bytes would be negative and count as control characters.
bool isPresetName(std::string_view name) {
    return name.size() <= kMaxPresetNameBytes && std::none_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

PresetLibrary::PresetLibrary(fs::path folder) : folder_(std::move(folder)) {}

PresetLibrary::PresetLibrary(std::string vendorLabel, std::string pluginId)
    : vendorLabel_(std::move(vendorLabel)), pluginId_(std::move(pluginId)) {}

// Resolved once and then kept, even when the result is empty, so a later change of the environment
// goes unnoticed by this object.
const fs::path& PresetLibrary::folder() const {
    if (!folder_) folder_ = resolvePresetFolder(vendorLabel_, pluginId_);
    return *folder_;
}

// The extension is appended as text because replace_extension would turn "Pad 1.5" into "Pad
// 1.txt". A name that cleans to nothing would give just ".txt", so reading and writing check for
// that first.
fs::path PresetLibrary::presetPath(std::string_view name) const {
    return folder() / (cleanPresetName(name) + std::string(kPresetExtension));
}

std::vector<std::string> PresetLibrary::userPresetNames() const {
    try {
        std::vector<std::string> names;
        if (folder().empty()) return names;
        std::error_code ec;
        // increment(ec) reports a failure through ec where ++ would throw. An error on the way
        // drops the whole list below rather than returning part of it.
        for (fs::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            if (path.extension() != kPresetExtension) continue;
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            std::optional<std::string> name = presetNameOfFile(path);
            if (name && cleanPresetName(*name) == *name) names.push_back(std::move(*name));
        }
        if (ec) return {};
        // Byte order, so capitals come first: "Zed" stands before "arp".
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

bool PresetLibrary::writeUserPreset(std::string_view name, std::string_view text,
                                    std::string* error) {
    try {
        if (folder().empty() || cleanPresetName(name).empty()) {
            if (error) *error = folder().empty() ? "no preset folder" : "the name is empty";
            return false;
        }
        std::error_code ignored;  // a folder that cannot be made fails the write
        fs::create_directories(folder(), ignored);
        return atomic_file::replace(presetPath(name), text, error);
    } catch (...) {
        if (error) *error = "out of memory";
        return false;
    }
}

fs::path PresetLibrary::favouritesPath() const {
    return folder().empty() ? fs::path() : folder() / kFavouritesFile;
}

// The time and the size together identify a version of the file, so a change of length shows even
// if the time is the same. No stamp means no readable file, which also compares as a state of its
// own.
std::optional<PresetLibrary::FileStamp> PresetLibrary::favouritesStamp() const {
    std::error_code ec;
    const fs::path path = favouritesPath();
    if (path.empty()) return std::nullopt;
    FileStamp stamp{fs::last_write_time(path, ec), 0};
    if (ec) return std::nullopt;
    stamp.size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return stamp;
}

// Dereferencing is sound because refreshFavourites leaves a set in place on every path, even after
// an exception. The set behind the reference can change with the next refresh or setFavourite.
const std::set<std::string>& PresetLibrary::favourites() const {
    if (!favourites_) refreshFavourites();
    return *favourites_;
}

bool PresetLibrary::refreshFavourites() const {
    try {
        // The stamp is taken before the text is read. If another instance writes in between, the
        // kept stamp is the older one, so the next refresh sees a difference and reads again.
        const std::optional<FileStamp> stamp = favouritesStamp();
        // The first test forces the initial load: with no file, both stamps are empty and would
        // compare equal.
        if (favourites_ && stamp == favouritesRead_) return false;
        std::optional<std::string> text = stamp ? readWholeFile(favouritesPath()) : std::nullopt;
        std::set<std::string> names = parseFavourites(text ? *text : std::string_view());
        // Kept even if the names turn out the same, so a file that was merely touched is not read
        // again each time.
        favouritesRead_ = stamp;
        if (favourites_ && *favourites_ == names) return false;
        favourites_ = std::move(names);
        return true;
    } catch (...) {
        // Only a missing set is filled in; stars read earlier survive a failed refresh.
        if (!favourites_) favourites_.emplace();
        return false;
    }
}

bool PresetLibrary::isFavourite(std::string_view name) const {
    const auto& set = favourites();
    return set.find(std::string(name)) != set.end();
}

bool PresetLibrary::setFavourite(std::string_view name, bool on, std::string* error) {
    try {
        if (folder().empty()) {
            if (error) *error = "no preset folder";
            return false;
        }
        std::error_code ignored;  // a folder that cannot be made fails the write
        fs::create_directories(folder(), ignored);
        std::set<std::string> merged;
        // Starts from the file's current text, not from the cached set, so stars written by other
        // instances are kept. With A and B in the file and only A cached, adding C writes A, B and
        // C. merged is declared outside because it becomes the new cache.
        const auto change = [&](const std::optional<std::string>& current) {
            merged = parseFavourites(current ? std::string_view(*current) : std::string_view());
            if (on)
                merged.emplace(name);
            else
                merged.erase(std::string(name));
            return favouritesText(merged);
        };
        // Returning before the cache is touched keeps the shown stars in step with the unchanged
        // file.
        if (!atomic_file::update(favouritesPath(), change, error)) return false;
        favourites_ = std::move(merged);
        // Records this write, so that the next refresh does not take it for someone else's change.
        favouritesRead_ = favouritesStamp();
        return true;
    } catch (...) {
        if (error) *error = "out of memory";
        return false;
    }
}

// Factory presets come first in their given order, then the user's, sorted. Stars go by name
// alone, so a factory preset and a user preset of the same name share one.
std::vector<PresetEntry> presetEntries(std::span<const FactoryPreset> factory,
                                       const PresetLibrary& library) {
    std::vector<PresetEntry> entries;
    for (const FactoryPreset& preset : factory)
        entries.push_back({preset.name, preset.category, library.isFavourite(preset.name)});
    for (std::string& name : library.userPresetNames()) {
        // Looked up before the next line moves the name away.
        const bool favourite = library.isFavourite(name);
        entries.push_back({std::move(name), std::string(kUserCategory), favourite});
    }
    return entries;
}

// Categories keep the order of first appearance, so the one for user presets comes last unless a
// factory preset uses the same name.
std::vector<std::string> presetCategories(const std::vector<PresetEntry>& entries) {
    std::vector<std::string> categories;
    for (const PresetEntry& entry : entries) {
        if (std::find(categories.begin(), categories.end(), entry.category) == categories.end())
            categories.push_back(entry.category);
    }
    return categories;
}

// An entry must pass all three tests, and the order is kept. The search also looks in the
// category: "bas" finds a preset "Sub" in "Bass".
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
