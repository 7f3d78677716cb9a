// Test helpers for wide-character environments and folders on Windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace windowstest {

// Sets (or, for null, clears) environment variables for one scope.
class Environment {
  public:
    Environment(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values) {
        for (auto [name, value] : values) {
            const wchar_t* old = _wgetenv(name);
            saved_.emplace_back(name, old ? std::optional<std::wstring>(old) : std::nullopt);
            _wputenv_s(name, value ? value : L"");
        }
    }
    ~Environment() {
        for (auto& [name, value] : saved_) _wputenv_s(name, value ? value->c_str() : L"");
    }

  private:
    std::vector<std::pair<const wchar_t*, std::optional<std::wstring>>> saved_;
};

// A fresh folder under the temporary folder, named with characters outside
// every single-byte code page.
class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                (L"kit-\u017f\u4e2d-" + std::to_wstring(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace windowstest
