// The bundle's three Turtle files, written from a PluginModel, for a bundle
// whose binary is NAME.so and whose plug-in file is NAME.ttl.
#pragma once

#include "plugin_model.h"

#include <string>

namespace lv2ttl {

std::string manifestTtl(const PluginModel& model, const std::string& name);
std::string pluginTtl(const PluginModel& model, const std::string& name);
std::string presetsTtl(const PluginModel& model);

}  // namespace lv2ttl
