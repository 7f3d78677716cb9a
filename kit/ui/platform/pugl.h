// Pugl's C headers for our C++ code: this copy declares them without C linkage.
#pragma once

#ifndef PUGL_NO_INCLUDE_GLU_H
#define PUGL_NO_INCLUDE_GLU_H
#endif

extern "C" {
#include <pugl/gl.h>
#include <pugl/pugl.h>
}
