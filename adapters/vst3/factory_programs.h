// The factory presets of the module's CLAP plug-in, as its preset discovery
// factory lists them (the plug-in's own location marked factory content),
// for the VST3 program list.
#pragma once

#include <string>
#include <vector>

namespace kit::vst3 {

struct FactoryProgram {
    std::string name;
    std::string loadKey;  // what "clap.preset-load" takes for it
};

// Every provider of the module's clap_entry asked in turn; empty when it has
// no preset discovery factory or lists no factory presets for `pluginId`.
std::vector<FactoryProgram> factoryPrograms(const char* pluginId);

}  // namespace kit::vst3
