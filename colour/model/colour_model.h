// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vitrelle {

// The colour model shared by both colour dialogs: HLS on a 240 scale, the hexadecimal text and
// the value-field rules. Integer arithmetic throughout, so that every view of a colour agrees.

// Hue 0 … 239, lightness and saturation 0 … 240.
struct CHlsColor {
    int h = 0;
    int l = 0;
    int s = 0;
    friend bool operator==(const CHlsColor&, const CHlsColor&) = default;
};

// Channels 0 … 255.
struct CRgbColor {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const CRgbColor&, const CRgbColor&) = default;
};

// Channels 0 … 255, alpha included.
struct CArgbColor {
    int a = 255;
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const CArgbColor&, const CArgbColor&) = default;
};

// Largest value each value field holds; every field holds at least 0.
inline constexpr int kChannelLimit = 255;  // A, R, G and B
inline constexpr int kHueLimit = 239;
inline constexpr int kSaturationLimit = 240;
inline constexpr int kLightnessLimit = 240;

// Channels in 0 … 255. A grey gives saturation 0 and hue 160.
CHlsColor RgbToHls(int r, int g, int b);

// Hue 0 … 239, lightness and saturation 0 … 240; gives channels in 0 … 255.
CRgbColor HlsToRgb(int h, int l, int s);

// One channel on the 240 scale, between m1 and m2, for a hue h shifted by up to ±80.
int HueToChannel(int m1, int m2, int h);

// "#RRGGBB", or "#AARRGGBB" when transparency is allowed and the colour is not opaque.
std::u16string FormatColorHex(int a, int r, int g, int b, bool transparencyAllowed);

// Reads the text of the hexadecimal field: white space, an optional "#", white space, then a
// number as strtoul reads one in base 16 (sign, 0x prefix, digits up to the first other character;
// beyond 32 bits it sticks at 0xFFFFFFFF). Alpha comes from the number only when more than six
// characters were read, sign and prefix included; otherwise the colour is opaque. Never fails:
// text without digits is opaque black.
CArgbColor ParseColorHex(std::u16string_view text);

// Reads the text of a value field leniently: a signed decimal number after any leading white
// space, up to the first other character, clamped to 0 … limit (however many digits it has);
// text that does not start with a number counts as 0.
int ReadValueField(std::u16string_view text, int limit);

}  // namespace vitrelle
