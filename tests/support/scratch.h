// Test support: scratch folders, environment variables for a scope, whole files.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// A fresh, empty folder <temp>/<prefix>-<process id>/<name>.
inline std::filesystem::path scratchFolder(const std::string& prefix, const std::string& name) {
#ifdef _WIN32
    const auto pid = GetCurrentProcessId();
#else
    const auto pid = getpid();
#endif
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(pid)) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// An environment variable set for the lifetime of the object.
struct Env {
    std::string name;
    Env(std::string n, const std::string& value) : name(std::move(n)) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~Env() { unsetenv(name.c_str()); }
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testsupport
