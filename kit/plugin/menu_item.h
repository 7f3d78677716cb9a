// One entry of a pop-up menu as the plug-in core describes it (a parameter's
// context menu, the preset menu). The editor draws these; the core only
// builds them, so this type lives here and not in the editor framework.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit {

struct MenuItem {
    enum class Kind { Entry = 0, Check = 1, Separator = 2, Title = 3, Submenu = 4 };
    Kind kind = Kind::Entry;
    std::string label;  // empty for a separator
    bool enabled = true;
    bool checked = false;            // for Check
    std::function<void()> action;    // for Entry and Check; runs on the main thread
    std::vector<MenuItem> children;  // for Submenu
};

}  // namespace kit
