// The platform's dynamic loader, reduced to what a CLAP host needs: open a
// plug-in file, look up one exported symbol, close it again. One source file
// per platform implements it (shared_object_posix.cpp, shared_object_win32.cpp).
#pragma once

#include <string>

namespace kithost {

// Null, with the loader's reason as one line in *why, when the file cannot be loaded.
void* openSharedObject(const std::string& path, std::string* why);
// Null when the file exports no such symbol.
void* findSymbol(void* handle, const char* name);
void closeSharedObject(void* handle);

}  // namespace kithost
