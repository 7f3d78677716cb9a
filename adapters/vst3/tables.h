// Function tables for the VST3 interfaces that travesty declares without a
// C++ table of their own: funknown followed by the interface's functions.
#pragma once

#include <travesty/bstream.h>
#include <travesty/edit_controller.h>

namespace kit::vst3 {

struct BStreamTable : v3_funknown {
    v3_bstream stream;
};

struct ComponentHandlerTable : v3_funknown {
    v3_component_handler handler;
};

struct ComponentHandler2Table : v3_funknown {
    v3_component_handler2 handler2;
};

}  // namespace kit::vst3
