// SPDX-License-Identifier: MIT
#include "colour_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace vitrelle {
namespace {

// Converts colours between RGB and HLS and between numbers and text, in integers only. Divisions
// add half the divisor first, so they round to nearest, except for the plain grey case of
// HlsToRgb. The two parsers work on string views, stop at the first character that does not fit
// and give a value for any text, so callers have no error to handle. The functions keep no state
// and can be called in any order.
constexpr bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

constexpr int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::size_t SkipSpaces(std::u16string_view text, std::size_t i)
{
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    return i;
}

}  // namespace

CHlsColor RgbToHls(int r, int g, int b)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    CHlsColor hls;
    hls.l = ((max + min) * 240 + 255) / 510;
    // A grey has no colour spread, so it must leave before the divisions by d below.
    if (max == min) {
        hls.s = 0;
        hls.h = 160;
        return hls;
    }
    const int d = max - min;
    const int s = max + min;
    // Neither divisor can be 0 here: s is 0 only for black and 510 only for white, and both are
    // greys. Pure red has d = 255 and s = 255, which gives 240.
    if (hls.l <= 120)
        hls.s = (d * 240 + s / 2) / s;
    else
        hls.s = (d * 240 + (510 - s) / 2) / (510 - s);
    // How far each channel lies below the maximum, on a scale of 0 to 40. Orange (255, 128, 0)
    // gives rd 0, gd 20 and bd 40, so its hue is 40 - 20 = 20.
    const int rd = ((max - r) * 40 + d / 2) / d;
    const int gd = ((max - g) * 40 + d / 2) / d;
    const int bd = ((max - b) * 40 + d / 2) / d;
    if (r == max)
        hls.h = bd - gd;
    else if (g == max)
        hls.h = 80 + rd - bd;
    else
        hls.h = 160 + gd - rd;
    // Reds that lean to blue come out negative: (255, 0, 128) gives 20 - 40 = -20, which wraps to
    // 220.
    if (hls.h < 0)
        hls.h += 240;
    if (hls.h > 240)
        hls.h -= 240;
    return hls;
}

// Over the hue circle a channel rises from m1 to m2 in 0 to 40, stays at m2 up to 120, falls back
// until 160 and then rests at m1.
int HueToChannel(int m1, int m2, int h)
{
    if (h < 0)
        h += 240;
    if (h > 240)
        h -= 240;
    if (h < 40)
        return m1 + ((m2 - m1) * h + 20) / 40;
    if (h < 120)
        return m2;
    if (h < 160)
        return m1 + ((m2 - m1) * (160 - h) + 20) / 40;
    return m1;
}

CRgbColor HlsToRgb(int h, int l, int s)
{
    if (s == 0) {
        const int grey = l * 255 / 240;
        return {grey, grey, grey};
    }
    // m2 is the highest channel and m1 the lowest, placed evenly around l. Hue 0, lightness 120
    // and saturation 240 give m2 = 240 and m1 = 0, hence (255, 0, 0).
    const int m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const int m1 = 2 * l - m2;
    return {(HueToChannel(m1, m2, h + 80) * 255 + 120) / 240, (HueToChannel(m1, m2, h) * 255 + 120) / 240,
            (HueToChannel(m1, m2, h - 80) * 255 + 120) / 240};
}

std::u16string FormatColorHex(int a, int r, int g, int b, bool transparencyAllowed)
{
    // The width in %02X is only a minimum; four full eight-digit values would still fit.
    char buffer[48];
    const auto u = [](int v) { return static_cast<unsigned>(v); };
    const int length = transparencyAllowed && a != 255
                           ? std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", u(a), u(r), u(g), u(b))
                           : std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", u(r), u(g), u(b));
    return std::u16string(buffer, buffer + length);
}

CArgbColor ParseColorHex(std::u16string_view text)
{
    std::size_t i = SkipSpaces(text, 0);
    if (i < text.size() && text[i] == u'#')
        i = SkipSpaces(text, i + 1);

    // An unsigned 32-bit hexadecimal number as the C runtime reads one.
    const std::size_t start = i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    bool anyDigit = false;
    for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i) {
        anyDigit = true;
        // The value is below 2^32 before each step, so the product cannot overflow 64 bits.
        value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(text[i]));
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value &= 0xFFFFFFFFu;  // keeps the product small; the result is fixed by the flag
        }
    }
    std::uint32_t number = 0;
    std::size_t read = 0;
    if (anyDigit) {
        read = i - start;
        if (overflow)
            number = 0xFFFFFFFFu;
        else
            number = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(value))
                              : static_cast<std::uint32_t>(value);
    }

    CArgbColor c;
    // "80FF0000" has eight characters and gives alpha 128; "FF0000" has six and is opaque.
    c.a = read > 6 ? static_cast<int>(number >> 24) : 255;
    c.r = static_cast<int>((number >> 16) & 0xFF);
    c.g = static_cast<int>((number >> 8) & 0xFF);
    c.b = static_cast<int>(number & 0xFF);
    return c;
}

int ReadValueField(std::u16string_view text, int limit)
{
    std::size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Digits beyond the limit cannot bring the value back below it, so the value saturates
    // there instead of overflowing.
    int value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i] - u'0'), limit);
    // A minus sign gives 0 whatever digits follow, as the range starts there.
    if (negative || value <= 0)
        return 0;
    return value;
}

}  // namespace vitrelle
