/*
 * Turns away a context older than OpenGL 3.3, then looks up each listed function by name and
 * stores its address in the shared kit_ pointers.
 */
#include "kit/ui/platform/pugl.h"

#include "kit/ui/platform/gl_functions.h"

#include <cstdio>

namespace kit::ui {

bool loadGlFunctions() {
    // glXGetProcAddress answers every name, so check the version first.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
    if (major < 3 || (major == 3 && minor < 3)) return false;
    // Every name is still looked up after a miss; complete only remembers it.
    bool complete = true;
#define KIT_GL_RESOLVE(type, name)                                  \
    kit_##name = reinterpret_cast<type>(puglGetProcAddress(#name)); \
    complete = complete && kit_##name != nullptr;
    KIT_GL_FUNCTIONS(KIT_GL_RESOLVE)
#undef KIT_GL_RESOLVE
    return complete;
}

}  // namespace kit::ui
