/* The OpenGL 3 entry points the NanoVG back end and its framebuffer helpers
   use, resolved by name at run time (no loader library). Every GL name below
   is redirected to a pointer of ours; GL 1.x functions come from libGL.
   C and C++: the back end is compiled as C. */
#ifndef KIT_UI_GL_FUNCTIONS_H
#define KIT_UI_GL_FUNCTIONS_H

#include <GL/gl.h>
#include <GL/glext.h>

// The single list of functions, each given as its pointer type and its name. X stands for a macro
// supplied by the user of the list: KIT_GL_POINTER declares or defines the pointers here, and
// KIT_GL_RESOLVE fills them in loadGlFunctions. A function added here also needs a redirect
// further down; without one, calls to it keep using the plain GL name and bypass the pointer. The
// split is not strictly by version: glActiveTexture dates from OpenGL 1.3 and glBlendFuncSeparate
// from 1.4, yet both are resolved at run time.
#define KIT_GL_FUNCTIONS(X)                                          \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                       \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)             \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                             \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                   \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                 \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)               \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                   \
    X(PFNGLBUFFERDATAPROC, glBufferData)                             \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                         \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                       \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)           \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)   \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                   \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                 \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                   \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)               \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                 \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                           \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex)         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)             \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                         \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate)               \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                               \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                             \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                             \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

#ifdef __cplusplus
extern "C" {
#endif

#ifdef KIT_GL_DEFINE_POINTERS
// Storage for the pointers. Exactly one source file of the program may define
// KIT_GL_DEFINE_POINTERS before including this header: with two the linker meets each name twice,
// with none it finds no definition. The pointers start out null, so a call through one before
// loadGlFunctions has filled it is a call through a null pointer.
#define KIT_GL_POINTER(type, name) type kit_##name = 0;
#else
// Other files only declare the pointers, so the back end written in C and the C++ code share one
// set; the extern "C" block gives both the same symbol names.
#define KIT_GL_POINTER(type, name) extern type kit_##name;
#endif
// For glUseProgram this expands to kit_glUseProgram of type PFNGLUSEPROGRAMPROC, external or
// defined as chosen above.
KIT_GL_FUNCTIONS(KIT_GL_POINTER)
#undef KIT_GL_POINTER

#ifdef __cplusplus
}
#endif

// From here on a plain GL name stands for our pointer, so code that includes this header calls
// glUseProgram(p) as usual and goes through kit_glUseProgram. The redirects follow the GL headers,
// whose own declarations would otherwise be renamed too. KIT_GL_RESOLVE still sees the plain
// names, because a macro argument used with # or ## is not expanded first: it looks up
// "glUseProgram" and assigns kit_glUseProgram. Using name there without either operator would give
// the kit_ name.
#define glActiveTexture kit_glActiveTexture
#define glAttachShader kit_glAttachShader
#define glBindAttribLocation kit_glBindAttribLocation
#define glBindBuffer kit_glBindBuffer
#define glBindBufferRange kit_glBindBufferRange
// Layer switches between its own framebuffer and the window's through this pointer, so a layer can
// be bound only after loadGlFunctions.
#define glBindFramebuffer kit_glBindFramebuffer
#define glBindRenderbuffer kit_glBindRenderbuffer
#define glBindVertexArray kit_glBindVertexArray
#define glBlendFuncSeparate kit_glBlendFuncSeparate
// Both Layer copies use this; framebuffer blits are core since OpenGL 3.0, within the 3.3 that
// loadGlFunctions asks for.
#define glBlitFramebuffer kit_glBlitFramebuffer
#define glBufferData kit_glBufferData
#define glCheckFramebufferStatus kit_glCheckFramebufferStatus
#define glCompileShader kit_glCompileShader
#define glCreateProgram kit_glCreateProgram
#define glCreateShader kit_glCreateShader
#define glDeleteBuffers kit_glDeleteBuffers
#define glDeleteFramebuffers kit_glDeleteFramebuffers
#define glDeleteProgram kit_glDeleteProgram
#define glDeleteRenderbuffers kit_glDeleteRenderbuffers
#define glDeleteShader kit_glDeleteShader
#define glDeleteVertexArrays kit_glDeleteVertexArrays
#define glDisableVertexAttribArray kit_glDisableVertexAttribArray
#define glEnableVertexAttribArray kit_glEnableVertexAttribArray
#define glFramebufferRenderbuffer kit_glFramebufferRenderbuffer
#define glFramebufferTexture2D kit_glFramebufferTexture2D
#define glGenBuffers kit_glGenBuffers
#define glGenFramebuffers kit_glGenFramebuffers
#define glGenRenderbuffers kit_glGenRenderbuffers
#define glGenVertexArrays kit_glGenVertexArrays
#define glGenerateMipmap kit_glGenerateMipmap
#define glGetProgramInfoLog kit_glGetProgramInfoLog
#define glGetProgramiv kit_glGetProgramiv
#define glGetShaderInfoLog kit_glGetShaderInfoLog
#define glGetShaderiv kit_glGetShaderiv
#define glGetUniformBlockIndex kit_glGetUniformBlockIndex
#define glGetUniformLocation kit_glGetUniformLocation
#define glLinkProgram kit_glLinkProgram
#define glRenderbufferStorage kit_glRenderbufferStorage
#define glShaderSource kit_glShaderSource
#define glStencilOpSeparate kit_glStencilOpSeparate
#define glUniform1i kit_glUniform1i
#define glUniform2fv kit_glUniform2fv
#define glUniform4fv kit_glUniform4fv
#define glUniformBlockBinding kit_glUniformBlockBinding
#define glUseProgram kit_glUseProgram
#define glVertexAttribPointer kit_glVertexAttribPointer

#ifdef __cplusplus
namespace kit::ui {
// Fills every pointer through the windowing layer's GL lookup; the editor's
// context must be current. False when the context is older than 3.3 or a
// name is missing.
bool loadGlFunctions();
}  // namespace kit::ui
#endif

#endif
