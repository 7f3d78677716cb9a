/* NanoVG's OpenGL 3 back end and framebuffer helpers, calling GL through the
   run-time resolved pointers. */
#define KIT_GL_DEFINE_POINTERS
#include "kit/ui/gl_functions.h"

#include "nanovg.h"
#define NANOVG_GL3_IMPLEMENTATION
#include "nanovg_gl.h"
#include "nanovg_gl_utils.h"
