// The editor's menu rows are the core's menu items (the core builds them,
// the popup menu draws them).
#pragma once

#include "kit/plugin/menu_item.h"

namespace kit::ui {

using MenuItem = kit::MenuItem;

}  // namespace kit::ui
