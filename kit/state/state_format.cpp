/*
 * Turns parameters and extra entries into the line-based state text and back. Reading checks the
 * header, then sorts each line into a text, a known parameter or a leftover number; writing puts
 * them out in the order parameters, numbers, texts, verbatim lines. The escape pair packs a whole
 * document into one line, so it can be the value of an entry in another.
 */
#include "kit/state/state_format.h"

#include <charconv>

namespace kit {
namespace {

void appendWithoutLineFeeds(std::string& out, std::string_view text) {
    for (char c : text)
        if (c != '\n') out += c;
}

}  // namespace

bool isTextKey(std::string_view key) {
    return key.starts_with(kTextPrefix);
}

std::string formatStateNumber(double v) {
    // The longest result has 24 characters: sign, 17 digits, point and an exponent such as e-308.
    char buffer[32];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> readStateNumber(std::string_view text) {
    // from_chars also reads "inf" and "nan"; the state grammar has neither.
    size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    // Empty text and a lone minus end here, before text[first] is read.
    if (first >= text.size()) return std::nullopt;
    const char c = text[first];
    if (!(c >= '0' && c <= '9') && c != '.') return std::nullopt;
    double v = 0.0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // Only the start has to be a number, so "0.5abc" gives 0.5; a lone point passes the check
    // above but fails here.
    if (ec != std::errc()) return std::nullopt;
    return v;
}

bool hasStateHeader(std::string_view text) {
    if (!text.starts_with(kStateHeader)) return false;
    if (text.size() == kStateHeader.size()) return true;
    const char next = text[kStateHeader.size()];
    return next == '\n' || next == '\r' || next == ' ' || next == '\t';
}

bool parseState(std::string_view text, ParamSet& params, std::vector<ExtraNumber>& numbers,
                std::vector<ExtraText>* texts) {
    if (!hasStateHeader(text)) return false;
    // numbers is emptied, but texts is only appended to, so entries a caller left there stay.
    numbers.clear();
    forEachStateLine(text, [&](const StateLine& entry) {
        const std::string_view key = entry.key;
        if (isTextKey(key)) {
            if (texts)
                texts->push_back(
                    {std::string(key.substr(kTextPrefix.size())), std::string(entry.value)});
            return;
        }
        const std::optional<double> number = readStateNumber(entry.value);
        // A line whose value is not a number is dropped, and its parameter keeps the value it had.
        if (!number) return;
        const ParamInfo* param = nullptr;
        for (const ParamInfo& info : params.table()) {
            if (info.key == key) {
                param = &info;
                break;
            }
        }
        // If a key occurs twice, a parameter is set twice and ends with the later value, while an
        // unknown key is collected twice.
        if (param)
            params.setValue(param->id, *number);
        else
            numbers.push_back({std::string(key), *number});
    });
    return true;
}

std::string writeState(const ParamSet& params, const std::vector<ExtraNumber>& numbers,
                       const std::vector<ExtraText>& texts, std::string_view verbatim) {
    std::string out(kStateHeader);
    out += '\n';
    auto numberLine = [&](std::string_view key, double v) {
        appendWithoutLineFeeds(out, key);
        out += '=';
        out += formatStateNumber(v);
        out += '\n';
    };
    for (const ParamInfo& info : params.table()) numberLine(info.key, params.value(info.id));
    for (const ExtraNumber& n : numbers) numberLine(n.key, n.value);
    for (const ExtraText& t : texts) {
        out += kTextPrefix;
        appendWithoutLineFeeds(out, t.key);
        out += '=';
        appendWithoutLineFeeds(out, t.value);
        out += '\n';
    }
    out += verbatim;
    return out;
}

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        // Escaping the backslash itself keeps a backslash followed by the letter n distinct from a
        // real line feed when read back.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string unescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        // Before any character but n the backslash is just dropped, which also turns a doubled one
        // back into one.
        out += c == 'n' ? '\n' : c;
    }
    return out;
}

}  // namespace kit
