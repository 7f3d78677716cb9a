// Puts a hosted plug-in into the setting the command line asks for: a state
// file, then a preset by name, then parameter values by key.
#pragma once

#include "options.h"

#include "host/instance.h"

#include <optional>
#include <string>
#include <string_view>

namespace render {

// The key a parameter name answers to: lower case, spaces as underscores
// ("Hits Only" -> "hits_only").
std::string paramKey(std::string_view name);

// The parameter whose key matches `key` in any case, or nothing.
std::optional<clap_param_info> findParam(const kithost::Instance& plugin, std::string_view key);

// Loads the plug-in's preset `name` (factory or user) through its preset-load
// extension. False, with one line in *error, when it has none or no such preset.
bool loadPreset(kithost::Instance& plugin, const std::string& name, std::string* error);

// Applies --state, --preset and every --set, in that order, before the plug-in
// is activated. False, with one line in *error, at the first that fails.
bool applySettings(kithost::Instance& plugin, const Options& options, std::string* error);

}  // namespace render
