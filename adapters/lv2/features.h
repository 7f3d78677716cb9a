// The data of the host feature `uri` in a null-terminated feature list, or null.
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace kit::lv2 {

inline const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

}  // namespace kit::lv2
