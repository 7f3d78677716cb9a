/*
 * Edits the text byte by byte, which is enough because the filter in type() admits no multi-byte
 * characters.
 */
#include "kit/ui/toolkit/text_entry.h"

namespace kit::ui {

void TextEntry::type(std::string_view utf8) {
    for (char c : utf8) {
        const bool printable = c >= 0x20 && c <= 0x7E;
        if (!printable && !(c == '\n' && limits.multiline)) continue;
        // Cleared only once a character has passed the filter, so pasting nothing usable keeps the
        // proposed text.
        if (replaceOnType) {
            text.clear();
            replaceOnType = false;
        }
        if (text.size() >= limits.maxLength) continue;
        text.push_back(limits.decimalPoint && c == ',' ? '.' : c);
    }
}

void TextEntry::backspace() {
    if (replaceOnType) {
        text.clear();
        replaceOnType = false;
    } else if (!text.empty()) {
        text.pop_back();
    }
}

}  // namespace kit::ui
