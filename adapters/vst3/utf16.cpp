/*
 * Converts text between UTF-8 and UTF-16 and copies UTF-8 into fixed-size fields. Conversion goes
 * through whole code points: one is decoded, checked, then encoded again, with a replacement
 * character for input that is malformed. The plain copy only measures characters by their lead
 * byte and does not validate them. Both functions that write to a caller's buffer keep room for
 * the terminator and leave a buffer of capacity 0 untouched.
 */
#include "adapters/vst3/utf16.h"

namespace kit::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point starting at text[i]; advances i past it.
char32_t decodeUtf8(std::string_view text, size_t& i) {
    // Read as unsigned, since a plain char may be negative above 0x7F. The caller ensures i <
    // text.size().
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 0;
    // A stray continuation byte, an invalid lead or a sequence cut off by the end costs one byte,
    // so decoding always moves on.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return lead < 0x80 ? lead : kReplacement;
    }
    // The mask strips the length bits: E2 82 AC starts as 0x2, then becomes 0x82 and finally
    // 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stops at the offending byte without consuming it: E2 41 gives U+FFFD and then 'A'.
            i += k;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    // Smallest value allowed for each length, indexed by length. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80, and so becomes U+FFFD instead of ending the text.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

size_t utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
}

}  // namespace

void toUtf16(std::string_view text, int16_t* out, size_t capacity) {
    if (capacity == 0) return;
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t c = decodeUtf8(text, i);
        if (c == 0) break;
        if (c < 0x10000) {
            // One unit stays free for the terminator: a capacity of 128 holds at most 127 units of
            // text.
            if (n + 1 >= capacity) break;
            out[n++] = static_cast<int16_t>(c);
        } else {
            // A surrogate pair goes in whole or not at all. U+1F600 becomes D83D DE00.
            if (n + 2 >= capacity) break;
            c -= 0x10000;
            out[n++] = static_cast<int16_t>(0xD800 + (c >> 10));
            out[n++] = static_cast<int16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    out[n] = 0;
}

std::string toUtf8(const int16_t* text, size_t capacity) {
    std::string out;
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        // Through uint16_t first, or units from 0x8000 up would be sign-extended and miss the
        // surrogate ranges.
        char32_t c = static_cast<uint16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < capacity) {
            const char32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Joined pairs are at least 0x10000 by now, so only a lone surrogate is caught here.
        if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void copyUtf8(std::string_view text, char* out, size_t capacity) {
    if (capacity == 0) return;
    size_t n = 0;
    for (size_t i = 0; i < text.size() && text[i] != '\0';) {
        const size_t length = utf8Length(static_cast<unsigned char>(text[i]));
        // Also drops a last character whose bytes are incomplete. With capacity 4, "a" followed by
        // a three-byte character keeps just "a", as 1 + 3 leaves no room for the terminator.
        if (n + length >= capacity || i + length > text.size()) break;
        for (size_t k = 0; k < length; ++k) out[n++] = text[i++];
    }
    out[n] = '\0';
}

}  // namespace kit::vst3
