/*
 * Turns the environment into an ordered list of plug-in folders and finds a file by name along it.
 * choosePlugin sits on top: an explicit path wins, otherwise the first match is taken, and a
 * failure is explained with the folders that were tried. The environment is read afresh on every
 * call, so nothing is cached between them.
 */
#include "host/plugin_search.h"

#include <cstdlib>
#include <string>

namespace kithost {
namespace {

#ifdef _WIN32
// A colon cannot separate Windows paths, as it follows the drive letter.
constexpr char kListSeparator = ';';
#else
constexpr char kListSeparator = ':';
#endif

// An environment variable's value, or empty when it is unset.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::vector<std::filesystem::path> clapSearchPath() {
    std::vector<std::filesystem::path> folders;
    const std::string list = environment("CLAP_PATH");
    // Empty parts are skipped. For "a::b" begin goes 0, 2, 3: it adds "a", finds nothing between 2
    // and 2, adds "b" up to the end at 4, and stops at 5.
    for (size_t begin = 0; begin <= list.size();) {
        size_t end = list.find(kListSeparator, begin);
        if (end == std::string::npos) end = list.size();
        if (end > begin) folders.emplace_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
#ifdef _WIN32
    if (const std::string local = environment("LOCALAPPDATA"); !local.empty())
        folders.push_back(std::filesystem::path(local) / "Programs" / "Common" / "CLAP");
    if (const std::string common = environment("COMMONPROGRAMFILES"); !common.empty())
        folders.push_back(std::filesystem::path(common) / "CLAP");
#else
    // Without this test an empty HOME would give the relative path ".clap", which depends on the
    // working directory.
    if (const std::string home = environment("HOME"); !home.empty())
        folders.push_back(std::filesystem::path(home) / ".clap");
    folders.emplace_back("/usr/lib/clap");
#endif
    return folders;
}

std::filesystem::path findOnClapPath(std::string_view fileName) {
    for (const std::filesystem::path& folder : clapSearchPath()) {
        const std::filesystem::path candidate = folder / fileName;
        // With an error_code a missing or unreadable folder counts as no match instead of
        // throwing, and the search goes on.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::string choosePlugin(const std::string& given, std::string_view fileName, std::string* error) {
    // A given path is returned as it is, without checking that the file exists; that shows when it
    // is loaded.
    if (!given.empty()) return given;
    const std::filesystem::path found = findOnClapPath(fileName);
    // A null error is allowed here and just leaves out the message.
    if (found.empty() && error) {
        std::string folders;
        for (const std::filesystem::path& folder : clapSearchPath())
            folders.append(folders.empty() ? "" : ", ").append(folder.string());
        *error = std::string(fileName)
                     .append(" is in none of ")
                     .append(folders)
                     .append(" (set CLAP_PATH or give --plugin PATH)");
    }
    return found.string();
}

}  // namespace kithost
