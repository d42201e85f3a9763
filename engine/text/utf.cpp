// SPDX-License-Identifier: MIT
#include "text/utf.h"

#include <cstdint>

namespace vitrelle {

namespace {

// Converts text between UTF-16 and UTF-8. Both encoders go through Convert, which joins surrogate
// pairs into code points and hands each to AppendUtf8; they differ only in their treatment of NUL.
// Encoding replaces bad input and carries on, while FromUtf8 is strict and gives up on the whole
// text at the first malformed sequence.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+3042 becomes E3 81 82: the top four bits, then two groups of six.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Convert(std::u16string_view text, bool replaceNul)
{
    std::string out;
    // One UTF-16 unit yields at most three bytes and a surrogate pair four for its two units, so
    // the appends never outgrow this.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The low half is consumed
            // here, or the next round would see it as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        } else if (cp == 0 && replaceNul) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace

std::string ToUtf8(std::u16string_view text)
{
    return Convert(text, false);
}

std::string ToUtf8ForDisplay(std::u16string_view text)
{
    return Convert(text, true);
}

std::optional<std::u16string> FromUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<std::uint8_t>(bytes[i]);
        char32_t cp;
        int extra;
        // The smallest code point that needs this sequence length; anything below it is an
        // overlong form.
        char32_t min;
        if (b0 < 0x80) {
            cp = b0, extra = 0, min = 0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F, extra = 1, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F, extra = 2, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07, extra = 3, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // Must come before the continuation bytes are read. Since i is below the size, the
        // subtraction cannot wrap.
        if (bytes.size() - i < std::size_t(extra) + 1)
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(bytes[i + k]);
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // C0 80 decodes to 0, below its minimum of 0x80, and is refused here, as are encoded
        // surrogates, which would otherwise enter the output as unpaired units.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

}  // namespace vitrelle
