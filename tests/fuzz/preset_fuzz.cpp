// Preset names on a live plug-in against a scratch preset folder: any name is
// cleaned to one plain file name; saving writes only that file in the folder
// and loading (by the plug-in's own call or the host's "clap.preset-load")
// reads only there; a preset file of any content handed over by the host
// loads when it has the header; a refused save or load changes nothing; and
// after every step the folder holds nothing but preset files and the
// favourites list, nothing at all appears beside it, and a host's preset
// indexer lists the user presets the plug-in lists.
#include "fuzz_plugin.h"

#include "clap_extras.h"
#include "host/preset_indexer.h"
#include "kit/plugin/plugin.h"

#include <clap/entry.h>

#include <FuzzedDataProvider.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

using dorvfuzz::check;
namespace fs = std::filesystem;

namespace {

// root/presets is KIT_PRESETS, so presets live in root/presets/io.tvq.dorv;
// files the host hands over lie in root/host.
struct Sandbox {
    fs::path root, folder, host;
    Sandbox() {
        std::string pattern = (fs::temp_directory_path() / "dorv-preset-fuzz.XXXXXX").string();
        check(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
        root = pattern;
        folder = root / "presets" / "io.tvq.dorv";
        host = root / "host";
        fs::create_directories(host);
        setenv("KIT_PRESETS", (root / "presets").c_str(), 1);
        std::atexit([] { fs::remove_all(sandbox().root); });
    }
    static Sandbox& sandbox() {
        static Sandbox made;
        return made;
    }
};

bool refusedByte(char c) {
    return c < 0x20 || c > 0x7E ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

void checkClean(const std::string& name) {
    const std::string clean = kit::cleanPresetName(name);
    for (char c : clean) check(!refusedByte(c), "a cleaned name keeps a refused byte");
    if (!clean.empty()) {
        check(clean.front() != ' ' && clean.front() != '.',
              "a cleaned name starts with a blank or dot");
        check(clean.back() != ' ' && clean.back() != '.',
              "a cleaned name ends with a blank or dot");
    }
    check(kit::cleanPresetName(clean) == clean, "cleaning a clean name changes it");
}

// Nothing but the preset folder under root, and in it only plain preset
// files and the favourites list.
void checkSandbox(const Sandbox& box) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(box.root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (path == box.host) it.disable_recursion_pending();
        if (path == box.host || path == box.root / "presets" || path == box.folder) continue;
        check(path.parent_path() == box.folder, "something was written outside the preset folder");
        check(it->is_regular_file(), "the preset folder holds something that is no file");
        const std::string file = path.filename().string();
        check(file == "favourites.list" || path.extension() == ".txt",
              "the preset folder holds a file that is no preset");
        check(file.front() != '.', "a hidden file was left in the preset folder");
    }
    check(!ec, "the scratch folder cannot be walked");
}

std::vector<double> values(const kit::Plugin& p) {
    std::vector<double> v;
    for (const kit::ParamInfo& info : p.params().table()) v.push_back(p.value(info.id));
    return v;
}

bool presetLoad(const dorvfuzz::FuzzPlugin& dorv, uint32_t kind, const char* location,
                const char* key) {
    auto* ext = static_cast<const kit_clap_plugin_preset_load*>(
        dorv.plugin()->get_extension(dorv.plugin(), KIT_CLAP_EXT_PRESET_LOAD));
    check(ext != nullptr, "no clap.preset-load");
    return ext->from_location(dorv.plugin(), kind, location, key);
}

// A host's preset indexer sees the user presets the plug-in lists, each a
// favourite when the favourites file names it, and nothing else of the folder.
void checkDiscovery(const kit::Plugin& plugin, const Sandbox& box) {
    static const auto* factory = static_cast<const kit_clap_preset_discovery_factory*>(
        clap_entry.get_factory(KIT_CLAP_PRESET_DISCOVERY_FACTORY_ID));
    std::string error;
    auto indexer = kithost::PresetIndexer::open(factory, "io.tvq.dorv.presets", &error);
    check(indexer != nullptr, "the preset provider cannot be opened");
    const kithost::PresetMetadata found = indexer->crawl();
    check(found.ok && found.errors.empty(), "the preset provider refused a saved preset");
    check(indexer->violations().empty(), "the preset provider broke a rule");
    const kit::PresetLibrary onDisk(box.folder);
    std::set<std::string> listed;
    for (const kithost::PresetInfo& preset : found.presets) {
        if (preset.kind != KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE) continue;
        const std::string name = preset.name.value_or("");
        listed.insert(name);
        const uint32_t flags =
            KIT_CLAP_PRESET_DISCOVERY_IS_USER_CONTENT |
            (onDisk.isFavourite(name) ? KIT_CLAP_PRESET_DISCOVERY_IS_FAVORITE : 0);
        check(preset.flags == flags, "the preset provider's flags are not the favourites file's");
    }
    const std::vector<std::string> names = plugin.presets().userPresetNames();
    check(listed == std::set<std::string>(names.begin(), names.end()),
          "the preset provider lists other user presets than the plug-in");
}

// A file's bytes that a preset load takes: the version 1 header, then the
// line's end or a blank.
bool isPresetText(const std::string& text) {
    const std::string_view header = "kit-state 1";
    return text.starts_with(header) &&
           (text.size() == header.size() ||
            std::string_view("\n\r \t").find(text[header.size()]) != std::string_view::npos);
}

bool isFactory(const kit::Plugin& p, const std::string& name) {
    for (const kit::FactoryPreset& preset : p.factoryPresets())
        if (preset.name == name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Sandbox& box = Sandbox::sandbox();
    std::error_code ec;
    fs::remove_all(box.folder, ec);

    FuzzedDataProvider in(data, size);
    dorvfuzz::FuzzPlugin dorv;
    kit::Plugin& plugin = *kit::Plugin::from(dorv.plugin());
    std::vector<std::string> saved;

    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        const int op = in.ConsumeIntegralInRange(0, 6);
        std::string name = in.ConsumeRandomLengthString(300);
        if (op == 2 && !saved.empty()) name = saved[name.size() % saved.size()];
        checkClean(name);
        const std::string clean = kit::cleanPresetName(name);
        const std::string nameBefore = plugin.currentPresetName();
        const std::vector<double> before = values(plugin);

        switch (op) {
            case 0:
            case 1: {
                // Some setting of its own first, so that loads have something to change.
                const auto& table = plugin.params().table();
                const kit::ParamInfo& info = table[name.size() % table.size()];
                plugin.setValue(info.id,
                                info.min + (info.max - info.min) * in.ConsumeProbability<double>());
                const std::vector<double> setting = values(plugin);
                if (plugin.savePreset(name)) {
                    check(!clean.empty(), "a name that cleans to nothing was saved");
                    check(plugin.currentPresetName() == clean, "a save did not name the preset");
                    const fs::path file = box.folder / (clean + ".txt");
                    check(fs::is_regular_file(file, ec),
                          "a save wrote no file of the cleaned name");
                    check(plugin.presets().readUserPreset(clean) == plugin.presetText(),
                          "a saved file does not hold the preset");
                    saved.push_back(clean);
                } else {
                    check(plugin.currentPresetName() == nameBefore,
                          "a failed save renamed the preset");
                }
                check(values(plugin) == setting, "saving changed the setting");
                break;
            }
            case 4: {
                plugin.presets().setFavourite(name, in.ConsumeBool());
                break;
            }
            case 5: {
                const fs::path file = box.host / "from host.txt";
                std::ofstream(file, std::ios::binary) << name;
                if (presetLoad(dorv, KIT_CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), "")) {
                    check(isPresetText(name), "a file without the header loaded");
                    check(plugin.currentPresetName() == "from host",
                          "a file load did not name the preset after the file");
                } else {
                    check(!isPresetText(name), "a preset file was refused");
                    check(values(plugin) == before, "a refused load changed the setting");
                    check(plugin.currentPresetName() == nameBefore,
                          "a refused load renamed the preset");
                }
                break;
            }
            default: {
                // Through CLAP the name is a C string: it ends at its first zero byte.
                const bool byClap = in.ConsumeBool();
                if (byClap) name.resize(std::strlen(name.c_str()));
                const std::string asked = kit::cleanPresetName(name);
                const bool file =
                    !asked.empty() && fs::is_regular_file(box.folder / (asked + ".txt"), ec);
                const bool loaded =
                    byClap ? presetLoad(dorv, KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr,
                                        name.c_str())
                           : plugin.loadPreset(name);
                if (loaded) {
                    check(isFactory(plugin, name) || file, "a preset loaded from nowhere");
                    check(plugin.currentPresetName() == name, "a load did not name the preset");
                } else {
                    check(values(plugin) == before, "a refused load changed the setting");
                    check(plugin.currentPresetName() == nameBefore,
                          "a refused load renamed the preset");
                }
                break;
            }
        }
        dorv.checkValues();
        checkDiscovery(plugin, box);
        checkSandbox(box);
    }
    return 0;
}
