// One entry of a pop-up menu as the plug-in core describes it (a parameter's
// context menu, the preset menu). The editor draws these; the core only
// builds them, so this type lives here and not in the editor framework.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct MenuItem {
    std::string label;
    bool enabled = true;
    bool checked = false;
    enum class Kind { Entry, Separator, Submenu, Title } kind = Kind::Entry;
    std::vector<MenuItem> children;  // for Submenu
    std::function<void()> action;    // for Entry; runs on the main thread
};

}  // namespace kit
