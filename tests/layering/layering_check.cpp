// Reads every #include of the production tree and refuses the ones that cross
// a layer the wrong way (docs/ARCHITECTURE.md lists the layers).
//
//   layering_check ROOT            prints each refused include as FILE:LINE and
//                                  fails when there is one
//   layering_check --fixture ROOT  passes when the refused includes are exactly
//                                  the lines marked "// refused" under ROOT
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Layer {
    Params,
    State,
    Presets,
    Core,
    UiPlatform,
    UiToolkit,
    UiChrome,
    UiStage,
    Ui,
    Glyph,
    Product,
    Vst3,
    Lv2,
    Tools,
    ClapRecords,
    Lv2PortLayout,
    Ring,
    Guard,
    Hosting,
    AtomicFile,
    Tests,
    None
};

// Folders in the order they are matched: the deeper folder first.
constexpr std::array<std::pair<std::string_view, Layer>, 24> kFolders{{
    {"kit/ui/platform/", Layer::UiPlatform},
    {"kit/ui/toolkit/", Layer::UiToolkit},
    {"kit/ui/chrome/", Layer::UiChrome},
    {"kit/ui/stage/", Layer::UiStage},
    {"kit/ui/window/", Layer::Ui},
    {"kit/params/", Layer::Params},
    {"kit/state/", Layer::State},
    {"kit/presets/", Layer::Presets},
    {"kit/plugin/", Layer::Core},
    {"kit/ui/", Layer::Ui},
    {"kit/glyph/", Layer::Glyph},
    {"adapters/vst3/", Layer::Vst3},
    {"adapters/lv2/", Layer::Lv2},
    {"headers/clap_extras/", Layer::ClapRecords},
    {"headers/lv2_port_layout/", Layer::Lv2PortLayout},
    {"headers/spsc_ring/", Layer::Ring},
    {"headers/c_guard/", Layer::Guard},
    {"headers/clap_hosting/", Layer::Hosting},
    {"vrm/", Layer::Product},
    {"tools/", Layer::Tools},
    {"atomic_file/", Layer::AtomicFile},
    {"kit/", Layer::Core},
    {"tests/", Layer::Tests},
    {"bench/", Layer::Tests},
}};

// Folders a quoted or angled include is looked up in after the including
// file's own folder: the repository root and the include folders the build
// exports (our host library's and the header-only targets').
constexpr std::array<std::string_view, 8> kIncludeRoots{"",
                                                        "tools/",
                                                        "headers/clap_extras/",
                                                        "headers/spsc_ring/",
                                                        "headers/lv2_port_layout/",
                                                        "headers/c_guard/",
                                                        "headers/clap_hosting/",
                                                        "atomic_file/"};

// The folder a layer is named by (the first that holds it).
std::string_view layerName(Layer layer) {
    for (const auto& [folder, owner] : kFolders)
        if (owner == layer) return folder.substr(0, folder.size() - 1);
    return "?";
}

Layer layerOf(std::string_view relative) {
    for (const auto& [folder, layer] : kFolders)
        if (relative.starts_with(folder)) return layer;
    return Layer::None;
}

// What each layer may include besides itself and outside code.
bool allowed(Layer from, Layer to) {
    if (from == to || to == Layer::None) return true;
    const auto oneOf = [to](std::initializer_list<Layer> layers) {
        return std::find(layers.begin(), layers.end(), to) != layers.end();
    };
    using enum Layer;
    switch (from) {
        // The plug-in core, bottom up: parameters, state text, presets, the
        // plug-in object; the editor's folders above it, the window on top.
        case Params:
            return oneOf({Glyph, ClapRecords, Ring, AtomicFile, Guard});
        case State:
            return oneOf({Params, Glyph, ClapRecords, Ring, AtomicFile, Guard});
        case Presets:
            return oneOf({Params, State, Glyph, ClapRecords, Ring, AtomicFile, Guard});
        case Core:
            return oneOf({Params, State, Presets, Glyph, ClapRecords, Ring, AtomicFile, Guard});
        case UiPlatform:
            return oneOf(
                {Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard});
        case UiToolkit:
            return oneOf({Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard,
                          UiPlatform});
        case UiChrome:
            return oneOf({Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard,
                          UiPlatform, UiToolkit});
        case UiStage:
            return oneOf({Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard,
                          UiPlatform, UiToolkit});
        case Ui:
            return oneOf({Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard,
                          UiPlatform, UiToolkit, UiChrome, UiStage});
        case Product:
            return oneOf({Params, State, Presets, Core, Glyph, ClapRecords, Ring, AtomicFile, Guard,
                          UiPlatform, UiToolkit, UiChrome, UiStage, Ui});
        // The adapters and the tools are hosts: they reach a plug-in only
        // through its clap_entry. The LV2 adapter lays out its ports and the
        // LV2 Turtle tool describes them by the same header.
        case Vst3:
            return oneOf({ClapRecords, Ring, Guard, Hosting});
        case Lv2:
            return oneOf({ClapRecords, Lv2PortLayout, Ring, Guard, Hosting});
        // Settings files are written by the one library the core and the
        // tools share, which knows nothing of either.
        case Tools:
            return oneOf({ClapRecords, Lv2PortLayout, AtomicFile, Guard, Hosting});
        // The host side of CLAP that the adapters and the tools share.
        case Hosting:
            return oneOf({ClapRecords, Guard});
        case Glyph:
        case ClapRecords:
        case Lv2PortLayout:
        case Ring:
        case Guard:
        case AtomicFile:
        case Tests:
        case None:
            return false;
    }
    return false;
}

struct Refusal {
    std::string file;
    int line = 0;
    auto operator<=>(const Refusal&) const = default;
};

// The included name of an #include line, or empty; `angled` tells <> from "".
std::string_view includedName(std::string_view line, bool& angled) {
    const auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with('#')) return {};
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with("include")) return {};
    line.remove_prefix(7);
    skipBlanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return {};
    angled = line.front() == '<';
    const size_t end = line.find(angled ? '>' : '"', 1);
    return end == std::string_view::npos ? std::string_view{} : line.substr(1, end - 1);
}

// The included file's path under root, or empty when it is not ours.
std::string resolve(const fs::path& root, const fs::path& includer, std::string_view name,
                    bool angled) {
    std::vector<fs::path> candidates;
    if (!angled) candidates.push_back(includer.parent_path() / name);
    for (std::string_view folder : kIncludeRoots) candidates.push_back(root / folder / name);
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        const fs::path relative = fs::relative(fs::weakly_canonical(candidate), root, error);
        if (!error && !relative.empty() && *relative.begin() != "..")
            return relative.generic_string();
    }
    return {};
}

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".c" || extension == ".cpp" ||
           extension == ".mm";
}

// Checks every source file under root's layer folders; appends the refused
// includes, and with `marked` the lines carrying the fixture's marker.
void check(const fs::path& root, std::vector<Refusal>& refused, std::vector<Refusal>* marked) {
    // Every production layer's top folder, each once.
    std::set<std::string_view> tops;
    for (const auto& [folder, layer] : kFolders)
        if (layer != Layer::Tests) tops.insert(folder.substr(0, folder.find('/')));
    std::vector<fs::path> files;
    for (std::string_view top : tops) {
        std::error_code error;
        if (!fs::is_directory(root / top, error)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        const Layer from = layerOf(relative);
        std::ifstream in(file);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            if (marked && text.find("// refused") != std::string::npos)
                marked->push_back({relative, number});
            bool angled = false;
            const std::string_view name = includedName(text, angled);
            if (name.empty()) continue;
            const std::string target = resolve(root, file, name, angled);
            if (target.empty()) continue;
            const Layer to = layerOf(target);
            if (allowed(from, to)) continue;
            const std::string_view fromName = layerName(from), toName = layerName(to);
            std::printf("%s:%d: %.*s may not include %s (%.*s)\n", relative.c_str(), number,
                        int(fromName.size()), fromName.data(), target.c_str(), int(toName.size()),
                        toName.data());
            refused.push_back({relative, number});
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool fixture = argc == 3 && std::string_view(argv[1]) == "--fixture";
    if (argc != 2 && !fixture) {
        std::fprintf(stderr, "usage: layering_check [--fixture] ROOT\n");
        return 2;
    }
    const fs::path root = fs::weakly_canonical(argv[argc - 1]);
    std::vector<Refusal> refused;
    std::vector<Refusal> marked;
    check(root, refused, fixture ? &marked : nullptr);
    if (!fixture) return refused.empty() ? 0 : 1;

    const std::set<Refusal> got(refused.begin(), refused.end());
    const std::set<Refusal> want(marked.begin(), marked.end());
    for (const Refusal& r : want)
        if (!got.count(r))
            std::printf("%s:%d: marked refused but let through\n", r.file.c_str(), r.line);
    for (const Refusal& r : got)
        if (!want.count(r)) std::printf("%s:%d: refused but not marked\n", r.file.c_str(), r.line);
    return got == want && !want.empty() ? 0 : 1;
}
