// A width and a height in view units (logical pixels): the editor's size as
// the plug-in keeps it, and every size inside the editor.
#pragma once

namespace kit {

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace kit
