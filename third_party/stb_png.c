/* stb_image_write's PNG encoder, compiled once. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
