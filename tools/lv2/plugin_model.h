// What the LV2 bundle says of a CLAP plug-in, read from the plug-in itself
// through our CLAP host: its descriptor, its audio channels, one control per
// parameter (symbol = the parameter's key in the plug-in's state text) and
// the values of its factory presets.
#pragma once

#include "host/instance.h"

#include "lv2_port_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace lv2ttl {

enum class ControlKind { Number, Toggle, Enumeration };

struct ScalePoint {
    std::string label;
    double value;
};

struct Control {
    std::string symbol;
    std::string name;
    double min = 0, max = 0, defaultValue = 0;
    ControlKind kind = ControlKind::Number;
    std::vector<ScalePoint> scalePoints;  // for an enumeration
    const char* unit = nullptr;           // a units: name, or null
    bool logarithmic = false;
    bool automatable = true;
};

struct Preset {
    std::string name;
    std::vector<double> values;  // one per control
};

struct PluginModel {
    std::string uri;
    std::string name;
    std::string vendor;
    std::string description;
    std::vector<std::string> features;
    std::string inputName, outputName;
    kit::lv2::PortLayout layout;
    std::vector<Control> controls;
    std::vector<Preset> presets;
};

// Null, with one line in *error, when the plug-in cannot be described.
std::optional<PluginModel> describe(kithost::Instance& plugin, std::string* error);
// Loads each named preset by name and records its values.
bool addPresets(kithost::Instance& plugin, const std::vector<std::string>& names,
                PluginModel& model, std::string* error);

}  // namespace lv2ttl
