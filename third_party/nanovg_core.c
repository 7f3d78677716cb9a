/* NanoVG itself; this copy names its texture enum without a typedef. */
typedef enum NVGtexture NVGtexture;
#include "nanovg.c"
