/* NanoVG's OpenGL 3 back end and framebuffer helpers, calling GL through the
   run-time resolved pointers. */
#define KIT_GL_DEFINE_POINTERS
#include "kit/ui/platform/gl_functions.h"

#include "nanovg.h"

/* The back end's flush turns GL's scissor test off. The window clips a frame
   that redraws only part of itself with that test, set around the frame, so
   the back end leaves it alone. */
static void kit_glDisableButScissor(GLenum capability) {
    if (capability != GL_SCISSOR_TEST) glDisable(capability);
}
#define glDisable kit_glDisableButScissor

#define NANOVG_GL3_IMPLEMENTATION
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"
