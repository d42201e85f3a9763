// SPDX-License-Identifier: MIT
#include "display_text.h"

#include <cstdint>

namespace vitrelle {
namespace {

// Makes text fit to show on a terminal by escaping control characters, backslashes and bytes that
// are not valid UTF-8. Printable takes one sequence at a time from the front, and SequenceLength
// both measures and decodes it.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value)
{
    out.push_back(kHexDigits[(value >> 4) & 0xF]);
    out.push_back(kHexDigits[value & 0xF]);
}

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t SequenceLength(std::string_view s, char32_t& c)
{
    const auto lead = static_cast<std::uint8_t>(s[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto trail = static_cast<std::uint8_t>(s[k]);
        if ((trail & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (trail & 0x3F);
    }
    // `minimum` refuses overlong forms: C0 AF would decode to 0x2F, below 0x80. Surrogates are not
    // valid in UTF-8 either.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = SequenceLength(text, c);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<std::uint8_t>(text[0]));
            // Skips just one byte, so that decoding can resume at the next: C3 41 gives \xC3 and
            // then A.
            text.remove_prefix(1);
            continue;
        }
        // Doubled, so that a typed backslash and "n" differ from an escaped line break.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == 0x1B) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // Two digits are enough here and below, as `c` is at most 0x9F.
            AppendHex(out, unsigned(c));
        } else if (c >= 0x80 && c <= 0x9F) {
            out += "\\u{";
            AppendHex(out, unsigned(c));
            out += "}";
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace vitrelle
