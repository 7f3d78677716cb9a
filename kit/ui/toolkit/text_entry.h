// The text being typed into a widget: what typing, pasting and Backspace do.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <string>
#include <string_view>

namespace kit::ui {

struct TextEntry {
    Widget* widget = nullptr;  // none while nothing is edited
    std::string text;
    EditLimits limits;
    bool replaceOnType = false;  // the next typed character replaces the whole text

    // Printable ASCII only (and newlines when multiline), up to maxLength bytes.
    void type(std::string_view utf8);
    void backspace();
};

}  // namespace kit::ui
