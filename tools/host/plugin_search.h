// Where CLAP hosts look for plug-in files, in order: each folder of CLAP_PATH,
// then the user's ~/.clap, then the system's /usr/lib/clap (on Windows the
// CLAP_PATH folders, then %LOCALAPPDATA%\Programs\Common\CLAP, then
// %COMMONPROGRAMFILES%\CLAP).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kithost {

std::vector<std::filesystem::path> clapSearchPath();

// The first regular file called `fileName` in those folders, or an empty path.
std::filesystem::path findOnClapPath(std::string_view fileName);

// The plug-in a tool loads: `given` (its --plugin) when not empty, else
// `fileName` found along the search path. Empty, with one line in *error,
// when there is none.
std::string choosePlugin(const std::string& given, std::string_view fileName, std::string* error);

}  // namespace kithost
