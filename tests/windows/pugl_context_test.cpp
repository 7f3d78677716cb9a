// Pugl's Windows back end as built here gives the OpenGL context it is asked
// for: 3.3 core asked, a core context (at least 3.3) made.
#include "kit/ui/platform/pugl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each pass realizes a small Pugl view with a 3.3 context hint, once per profile. The create
// event, handled while the new context is current, copies the version string and profile mask into
// a struct reached through the view's handle, and the test judges that copy after view and world
// are freed.
constexpr GLenum kContextProfileMask = 0x9126;
constexpr GLint kCoreProfileBit = 0x1;

struct Seen {
    std::string version;
    GLint profile = -1;
};

PuglStatus onEvent(PuglView* view, const PuglEvent* event) {
    if (event->type == PUGL_CREATE) {
        auto* seen = static_cast<Seen*>(puglGetHandle(view));
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        seen->version = version ? version : "";
        glGetIntegerv(kContextProfileMask, &seen->profile);
    }
    return PUGL_SUCCESS;
}

TEST(WindowsPugl, CoreProfileAskedIsCoreProfileMade) {
    for (int compat : {PUGL_FALSE, PUGL_TRUE}) {
        SCOPED_TRACE(compat ? "compatibility" : "core");
        Seen seen;
        PuglWorld* world = puglNewWorld(PUGL_PROGRAM, 0);
        puglSetClassName(world, "KitContextTest");
        PuglView* view = puglNewView(world);
        // The handle must be set before puglRealize, because onEvent writes through it without a
        // null check.
        puglSetHandle(view, &seen);
        puglSetBackend(view, puglGlBackend());
        puglSetEventFunc(view, onEvent);
        puglSetSizeHint(view, PUGL_DEFAULT_SIZE, 64, 64);
        puglSetViewHint(view, PUGL_CONTEXT_VERSION_MAJOR, 3);
        puglSetViewHint(view, PUGL_CONTEXT_VERSION_MINOR, 3);
        puglSetViewHint(view, PUGL_USE_COMPAT_PROFILE, compat);
        puglSetViewHint(view, PUGL_STENCIL_BITS, 8);
        ASSERT_EQ(puglRealize(view), PUGL_SUCCESS);
        puglFreeView(view);
        puglFreeWorld(world);

        int major = 0, minor = 0;
        // An empty version, left when glGetString returns null, parses no numbers and stops the
        // test here.
        ASSERT_EQ(std::sscanf(seen.version.c_str(), "%d.%d", &major, &minor), 2) << seen.version;
        // Major and minor are joined into one number: "3.3" gives 33 and passes, "4.6" gives 46,
        // "3.2" gives 32 and fails.
        EXPECT_GE(major * 10 + minor, 33) << seen.version;
        if (compat)
            EXPECT_FALSE(seen.profile & kCoreProfileBit) << seen.version;
        else
            EXPECT_EQ(seen.profile & kCoreProfileBit, kCoreProfileBit) << seen.version;
    }
}

}  // namespace
