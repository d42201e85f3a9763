// SPDX-License-Identifier: MIT
#include "display_text.h"

#include "utf16.h"

#include <cstdint>

namespace pakrun {
namespace {

// Escapes text for printing by decoding one UTF-8 sequence at a time and appending either the
// sequence itself or an escape for it. AppendHex writes exactly two digits, which is enough
// because the values given to it stay below 0x100.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value)
{
    out.push_back(kHexDigits[(value >> 4) & 0xF]);
    out.push_back(kHexDigits[value & 0xF]);
}

}  // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8Sequence(text, c);
        // Only one byte is consumed here, so the loop always advances and decoding resumes at the
        // very next byte.
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<std::uint8_t>(text[0]));
            text.remove_prefix(1);
            continue;
        }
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

}  // namespace pakrun
