/*
 * Implements the loader interface on dlopen, dlsym and dlclose.
 */
#include "host/shared_object.h"

#include <dlfcn.h>

namespace kithost {

void* openSharedObject(const std::string& path, std::string* why) {
    // Clears an older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps one
    // plug-in's symbols from resolving another's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && why) {
        const char* text = dlerror();
        *why = text ? text : "unknown error";
    }
    return handle;
}

void* findSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void closeSharedObject(void* handle) {
    dlclose(handle);
}

}  // namespace kithost
