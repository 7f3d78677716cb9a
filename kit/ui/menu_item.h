// One row of a popup menu, as the plug-in's parameter menu builds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit::ui {

struct MenuItem {
    enum class Kind { Entry = 0, Check = 1, Separator = 2, Title = 3, Submenu = 4 };

    Kind kind = Kind::Entry;
    std::string label;
    bool enabled = true;
    bool checked = false;
    std::function<void()> action;
    std::vector<MenuItem> children;
};

}  // namespace kit::ui
