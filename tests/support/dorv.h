// Test support: the built dorv.clap opened through our CLAP host.
#pragma once

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dorvtest {

inline constexpr const char* kPluginPath = DORV_CLAP_PATH;
inline constexpr const char* kPluginId = "io.tvq.dorv";

// Dorv's parameter ids, which host projects store.
enum ParamId : clap_id {
    kAmount = 0,
    kFrequency = 1,
    kPinch = 2,
    kDirection = 3,
    kHitsOnly = 4,
    kSensitivity = 5,
    kMix = 6,
    kDelta = 7
};

// The library stays open for the whole test program: hosts keep it loaded too.
inline const kithost::PluginLibrary& library() {
    static std::unique_ptr<kithost::PluginLibrary> lib = [] {
        std::string error;
        auto opened = kithost::PluginLibrary::open(kPluginPath, &error);
        if (!opened) ADD_FAILURE() << error;
        return opened;
    }();
    return *lib;
}

// One Dorv instance with its own host, initialised.
struct Dorv {
    kithost::Host host;
    std::unique_ptr<kithost::Instance> instance;

    Dorv() {
        std::string error;
        instance = kithost::Instance::open(library(), host, kPluginId, &error);
        if (!instance) ADD_FAILURE() << error;
    }
    kithost::Instance* operator->() const { return instance.get(); }
};

// The state `dorv` saves, with its zoom line set to z (empty when it has none).
inline std::vector<uint8_t> stateWithZoom(const Dorv& dorv, double z) {
    const auto saved = dorv->saveState();
    std::string text = saved ? std::string(saved->begin(), saved->end()) : "";
    const size_t at = text.find("\nui.zoom=");
    if (at == std::string::npos) return {};
    const size_t end = text.find('\n', at + 1);
    text.replace(at, end - at, "\nui.zoom=" + std::to_string(z));
    return {text.begin(), text.end()};
}

// The state `dorv` saves with the preset name `name` and nothing else changed.
inline std::vector<uint8_t> stateWithPresetName(const Dorv& dorv, const std::string& name) {
    const auto saved = dorv->saveState();
    std::string text = saved ? std::string(saved->begin(), saved->end()) : "";
    const std::string key = "\ntext.kit.preset=";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        text.append(key.substr(1)).append(name).append("\n");
    else
        text.replace(at + key.size(), text.find('\n', at + 1) - at - key.size(), name);
    return {text.begin(), text.end()};
}

}  // namespace dorvtest
