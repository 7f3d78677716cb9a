// The state text: "kit-state 1" and one key=value line per parameter.
#include "kit/plugin.h"

#include <charconv>
#include <cstdio>

namespace kit {
namespace {

constexpr std::string_view kHeader = "kit-state 1";

std::string number(double v) {
    char buffer[40];
    // to_chars ignores the C locale, so the decimal separator is a point on every system, and 17
    // significant digits bring the same double back.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

}  // namespace

std::string Plugin::stateText() const {
    std::string text(kHeader);
    text += '\n';
    for (const ParamInfo& info : params_.table()) {
        text += info.key;
        text += '=';
        text += number(value(info.id));
        text += '\n';
    }
    return text;
}

bool Plugin::loadState(std::string_view text) {
    if (text.substr(0, kHeader.size()) != kHeader) return false;
    size_t pos = text.find('\n');
    // pos stands on the line feed before the next entry, so the header line is skipped. A last
    // line without a line feed is still read: end is npos, and the loop stops after it.
    while (pos != std::string_view::npos && pos < text.size()) {
        size_t end = text.find('\n', pos + 1);
        std::string_view line = text.substr(
            pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
        pos = end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        std::string_view valueText = line.substr(eq + 1);
        // A key that no parameter has matches nothing here, so its line is ignored.
        for (const ParamInfo& info : params_.table()) {
            if (info.key != key) continue;
            double v = 0;
            auto [ptr, ec] =
                std::from_chars(valueText.data(), valueText.data() + valueText.size(), v);
            // A value that cannot be read leaves the parameter as it was.
            if (ec == std::errc()) setValue(info.id, v);
        }
    }
    return true;
}

// A positive width marks a size as set; until then the default applies.
Size Plugin::editorSize() const {
    return userSize_.width > 0 ? userSize_ : defaultEditorSize();
}

}  // namespace kit
