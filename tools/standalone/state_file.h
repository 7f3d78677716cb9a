// The setting kept between runs: the plug-in's state text in one file, read at
// start and replaced whole at exit (through atomic_file: a symlink stays one,
// the mode is kept, a killed save leaves no temporary file for long).
#pragma once

#include "host/instance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standalone {

// $XDG_CONFIG_HOME/Tolvo/dorv-standalone.state, with ~/.config when
// XDG_CONFIG_HOME is unset or not absolute; empty when there is no home either.
std::string defaultStatePath();

enum class StateLoad { Loaded, Missing, Damaged };

// Hands the file's text to the plug-in. A missing file is no fault; a file that
// cannot be read or that the plug-in refuses is Damaged, with one line in
// *message; the plug-in keeps its setting then.
StateLoad loadStateFile(kithost::Instance& plugin, const std::string& path, std::string* message);

// Writes the plug-in's state text to `path` atomically, making its folder when
// needed. False, with one line in *error, when that fails; any earlier file
// then stays as it was.
bool saveStateFile(const kithost::Instance& plugin, const std::string& path, std::string* error);
// The same for a state taken earlier: needs no call into the plug-in.
bool saveStateBytes(const std::vector<uint8_t>& bytes, const std::string& path, std::string* error);

}  // namespace standalone
