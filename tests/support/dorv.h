// Test support: the built dorv.clap opened through our CLAP host.
#pragma once

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dorvtest {

inline constexpr const char* kPluginPath = DORV_CLAP_PATH;
inline constexpr const char* kPluginId = "io.tvq.dorv";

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

}  // namespace dorvtest
