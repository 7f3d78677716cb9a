// What the preset browser shows, shared by the preset bar and the browser.
// One per editor window: it outlives the widgets, which are rebuilt after
// every resize, and starts afresh with each new window.
#pragma once

#include <string>

namespace kit::ui {

struct BrowserState {
    bool open = false;
    std::string search;    // the committed search text
    std::string category;  // empty: every category
    bool favouritesOnly = false;
    int scrollColumn = 0;  // the first visible column of the list
};

}  // namespace kit::ui
