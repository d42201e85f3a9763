// SPDX-License-Identifier: MIT
#include "colour_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace vitrelle {

void PrintTo(const CHlsColor& c, std::ostream* os)
{
    *os << "H " << c.h << " L " << c.l << " S " << c.s;
}
void PrintTo(const CRgbColor& c, std::ostream* os)
{
    *os << "RGB " << c.r << ", " << c.g << ", " << c.b;
}
void PrintTo(const CArgbColor& c, std::ostream* os)
{
    *os << "ARGB " << c.a << ", " << c.r << ", " << c.g << ", " << c.b;
}

namespace {

// ASCII text shows as itself, anything else as \uXXXX, so that failures print readably.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

// RgbToHls and HlsToRgb on known colours; the rows beyond the primaries were worked out by hand
// from the integer formulas and pin the branches: blue or green as the largest channel, L above
// 120, a red tie with green (red is tested first), a hue that wraps below 0.
struct CConversionCase {
    CRgbColor rgb;
    CHlsColor hls;
    CRgbColor back;  // HlsToRgb(hls)
};

void PrintTo(const CConversionCase& c, std::ostream* os)
{
    PrintTo(c.rgb, os);
}

class ConversionTest : public ::testing::TestWithParam<CConversionCase> {};

TEST_P(ConversionTest, RgbToHlsAndBack)
{
    const CConversionCase& c = GetParam();
    EXPECT_EQ(RgbToHls(c.rgb.r, c.rgb.g, c.rgb.b), c.hls);
    EXPECT_EQ(HlsToRgb(c.hls.h, c.hls.l, c.hls.s), c.back);
}

INSTANTIATE_TEST_SUITE_P(KnownColours, ConversionTest,
                         ::testing::Values(CConversionCase{{255, 0, 0}, {0, 120, 240}, {255, 0, 0}},
                                           CConversionCase{{0, 255, 0}, {80, 120, 240}, {0, 255, 0}},
                                           CConversionCase{{0, 0, 255}, {160, 120, 240}, {0, 0, 255}},
                                           CConversionCase{{128, 128, 128}, {160, 120, 0}, {127, 127, 127}},
                                           CConversionCase{{255, 255, 255}, {160, 240, 0}, {255, 255, 255}},
                                           CConversionCase{{0, 0, 0}, {160, 0, 0}, {0, 0, 0}},
                                           CConversionCase{{255, 255, 128}, {40, 180, 240}, {255, 255, 128}},
                                           CConversionCase{{255, 0, 128}, {220, 120, 240}, {255, 0, 128}},
                                           CConversionCase{{5, 228, 249}, {123, 120, 231}, {4, 233, 251}},
                                           // S and H each one short of rounding up (725 / 11, 41 / 3;
                                           // 2033 / 226, 244 / 8).
                                           CConversionCase{{7, 6, 4}, {27, 5, 65}, {6, 5, 4}},
                                           CConversionCase{{138, 146, 140}, {90, 134, 8}, {138, 147, 140}}));

TEST(HlsToRgbTest, RoundsHalfWayUpButTruncatesGreys)
{
    // L·S = 1080 is half way between two multiples of 240: m2 = 143 − 5 = 138, m1 = 132.
    EXPECT_EQ(HlsToRgb(0, 135, 8), (CRgbColor{147, 140, 140}));
    for (int h : {0, 80, 160, 239})
        EXPECT_EQ(HlsToRgb(h, 120, 0), (CRgbColor{127, 127, 127})) << "hue " << h;
    EXPECT_EQ(HlsToRgb(0, 1, 0), (CRgbColor{1, 1, 1}));  // 255 / 240 truncated
    EXPECT_EQ(HlsToRgb(0, 240, 0), (CRgbColor{255, 255, 255}));
}

struct CHueCase {
    int m1;
    int m2;
    int h;
    int expected;
};

void PrintTo(const CHueCase& c, std::ostream* os)
{
    *os << "m1 " << c.m1 << " m2 " << c.m2 << " h " << c.h;
}

class HueToChannelTest : public ::testing::TestWithParam<CHueCase> {};

TEST_P(HueToChannelTest, RisesHoldsFallsAndWraps)
{
    const CHueCase& c = GetParam();
    EXPECT_EQ(HueToChannel(c.m1, c.m2, c.h), c.expected) << c.m1 << ", " << c.m2 << ", " << c.h;
}

INSTANTIATE_TEST_SUITE_P(Sectors, HueToChannelTest,
                         ::testing::Values(CHueCase{0, 240, 0, 0}, CHueCase{0, 240, 1, 6}, CHueCase{0, 240, 20, 120},
                                           CHueCase{0, 240, 39, 234}, CHueCase{0, 240, 40, 240},
                                           CHueCase{0, 240, 119, 240}, CHueCase{0, 240, 120, 240},
                                           CHueCase{0, 240, 140, 120}, CHueCase{0, 240, 159, 6},
                                           CHueCase{0, 240, 160, 0},
                                           CHueCase{0, 240, 240, 0},   // the top of the range counts as the last sector
                                           CHueCase{0, 240, -80, 0},   // wraps to 160
                                           CHueCase{0, 240, -1, 0},    // wraps to 239
                                           CHueCase{0, 240, 250, 60},  // wraps to 10
                                           CHueCase{0, 240, 320, 240},  // wraps to 80
                                           // Exactly half way between two values rounds up: 440 / 40.
                                           CHueCase{10, 31, 20, 21}, CHueCase{10, 31, 140, 21}));

// Round trip HlsToRgb(RgbToHls(c)) on a grid of every multiple of 15 and of 17 in 0 … 255.
//
// The bounds follow from the rounding. With M and m the largest and smallest channel, the exact
// 240-scale values are L* = (M + m)·240/510, m2* = M·240/255 and m1* = 2L* − m2* = m·240/255.
// L and S are rounded to within ½ (S within ½ + 1/(2s)), and m2 = L + L·S/240 (or L + S − L·S/240
// above 120) is rounded again, so |m2 − m2*| ≤ ½·(1 + S/240) + L·½/240 + ½ ≤ 1 + ¼ + ½ = 1.75; back
// on the 255 scale (× 255/240, rounded) the largest channel is off by ≤ 1.75·1.0625 + ½ < 2.4,
// so by at most 2. m1 = 2L − m2 adds 2·½ more: ≤ 2.75·1.0625 + ½ < 3.5, at most 3. The middle
// channel also carries the hue's rounding (½ of a 40-step sector of a span up to 240, so ≤ 3) on
// top of the interpolated end errors (≤ 2.75) and HueToChannel's own ½: ≤ 6.25·1.0625 + ½ < 7.2,
// at most 7. A grey (S = 0) is L·255/240 truncated with L within ½ of M·240/255: at most 1 below.
// Running every one of the 256³ colours once gave the exact worst cases 2, 2, 5 and 1 (largest,
// smallest, middle, grey; 5 is reached at (5, 228, 249)); those are asserted here, so that any
// change to the arithmetic that loosens the round trip fails.
constexpr int kLargestChannelBound = 2;
constexpr int kSmallestChannelBound = 2;
constexpr int kMiddleChannelBound = 5;
constexpr int kGreyBound = 1;

TEST(RoundTripTest, StaysWithinTheRoundingBoundOnAGrid)
{
    std::vector<int> grid;
    for (int v = 0; v <= 255; ++v)
        if (v % 15 == 0 || v % 17 == 0)
            grid.push_back(v);
    for (int r : grid)
        for (int g : grid)
            for (int b : grid) {
                const CHlsColor hls = RgbToHls(r, g, b);
                ASSERT_TRUE(hls.h >= 0 && hls.h <= kHueLimit && hls.l >= 0 && hls.l <= kLightnessLimit && hls.s >= 0 &&
                            hls.s <= kSaturationLimit)
                    << r << ", " << g << ", " << b;
                const CRgbColor back = HlsToRgb(hls.h, hls.l, hls.s);
                const int in[3] = {r, g, b};
                const int out[3] = {back.r, back.g, back.b};
                const int max = std::max({r, g, b});
                const int min = std::min({r, g, b});
                for (int k = 0; k < 3; ++k) {
                    const int bound = max == min     ? kGreyBound
                                      : in[k] == max ? kLargestChannelBound
                                      : in[k] == min ? kSmallestChannelBound
                                                     : kMiddleChannelBound;
                    ASSERT_LE(std::abs(out[k] - in[k]), bound)
                        << "channel " << k << " of " << r << ", " << g << ", " << b << " came back as " << back.r
                        << ", " << back.g << ", " << back.b;
                }
            }
}

struct CFormatCase {
    CArgbColor argb;
    bool transparencyAllowed;
    std::u16string expected;
};

void PrintTo(const CFormatCase& c, std::ostream* os)
{
    *os << Narrow(c.expected);
}

class FormatColorHexTest : public ::testing::TestWithParam<CFormatCase> {};

TEST_P(FormatColorHexTest, ShowsAlphaOnlyWhenItMatters)
{
    const CFormatCase& c = GetParam();
    EXPECT_EQ(Narrow(FormatColorHex(c.argb.a, c.argb.r, c.argb.g, c.argb.b, c.transparencyAllowed)),
              Narrow(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Texts, FormatColorHexTest,
                         ::testing::Values(CFormatCase{{255, 255, 128, 0}, true, u"#FF8000"},
                                           CFormatCase{{128, 255, 128, 0}, true, u"#80FF8000"},
                                           CFormatCase{{128, 255, 128, 0}, false, u"#FF8000"},
                                           CFormatCase{{0, 0, 0, 0}, true, u"#00000000"},
                                           CFormatCase{{0, 0, 0, 0}, false, u"#000000"},
                                           CFormatCase{{255, 10, 11, 12}, false, u"#0A0B0C"},
                                           CFormatCase{{254, 171, 205, 239}, true, u"#FEABCDEF"}));

struct CParseCase {
    std::u16string text;
    CArgbColor expected;
};

void PrintTo(const CParseCase& c, std::ostream* os)
{
    *os << '"' << Narrow(c.text) << '"';
}

class ParseColorHexTest : public ::testing::TestWithParam<CParseCase> {};

TEST_P(ParseColorHexTest, ReadsLikeTheRuntimeLibrary)
{
    EXPECT_EQ(ParseColorHex(GetParam().text), GetParam().expected) << Narrow(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseColorHexTest,
    ::testing::Values(
        CParseCase{u"#FF8000", {255, 255, 128, 0}}, CParseCase{u"#80FF8000", {128, 255, 128, 0}},
        CParseCase{u"ff8000", {255, 255, 128, 0}}, CParseCase{u"  # 123", {255, 0, 1, 35}},
        CParseCase{u"\t\r\n#\v\f80ff8000", {128, 255, 128, 0}}, CParseCase{u"xyz", {255, 0, 0, 0}},
        CParseCase{u"", {255, 0, 0, 0}}, CParseCase{u"#", {255, 0, 0, 0}},
        CParseCase{u"# #FF8000", {255, 0, 0, 0}},  // only one "#" is skipped
        CParseCase{u"0x", {255, 0, 0, 0}}, CParseCase{u"0xG1", {255, 0, 0, 0}},
        // The prefix and the sign count toward the seven characters that make alpha significant.
        CParseCase{u"0x12345", {0, 1, 35, 69}}, CParseCase{u"#0X80FF8000", {128, 255, 128, 0}},
        CParseCase{u"+FF8000", {0, 255, 128, 0}}, CParseCase{u"+FF800", {255, 15, 248, 0}},
        // A minus sign negates modulo 2^32.
        CParseCase{u"-1", {255, 255, 255, 255}}, CParseCase{u"-FFFFFF", {255, 0, 0, 1}},
        CParseCase{u"-80000000", {128, 0, 0, 0}}, CParseCase{u"# -0x1", {255, 255, 255, 255}},
        // Beyond 32 bits the value sticks at 0xFFFFFFFF, whatever the sign; leading zeros do not overflow.
        CParseCase{u"123456789", {255, 255, 255, 255}}, CParseCase{u"-123456789", {255, 255, 255, 255}},
        CParseCase{u"000000001", {0, 0, 0, 1}}, CParseCase{u"0000000000000000FF", {0, 0, 0, 255}},
        // Reading stops at the first character that is not a digit.
        CParseCase{u"#FF8000zz", {255, 255, 128, 0}}, CParseCase{u"FF 8000", {255, 0, 0, 255}},
        CParseCase{u"#\u3000FF8000", {255, 0, 0, 0}}));  // only ASCII white space is skipped

TEST(HexRoundTripTest, ParseReadsBackWhatFormatWrote)
{
    for (int a : {0, 1, 127, 254, 255})
        for (int v : {0, 9, 160, 255}) {
            EXPECT_EQ(ParseColorHex(FormatColorHex(a, v, 255 - v, v / 2, true)), (CArgbColor{a, v, 255 - v, v / 2}));
            EXPECT_EQ(ParseColorHex(FormatColorHex(a, v, 255 - v, v / 2, false)), (CArgbColor{255, v, 255 - v, v / 2}));
        }
}

struct CFieldCase {
    std::u16string text;
    int limit;
    int expected;
};

void PrintTo(const CFieldCase& c, std::ostream* os)
{
    *os << '"' << Narrow(c.text) << "\" up to " << c.limit;
}

class ReadValueFieldTest : public ::testing::TestWithParam<CFieldCase> {};

TEST_P(ReadValueFieldTest, ClampsAndCountsNonNumbersAsZero)
{
    EXPECT_EQ(ReadValueField(GetParam().text, GetParam().limit), GetParam().expected) << Narrow(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadValueFieldTest,
    ::testing::Values(CFieldCase{u"128", kChannelLimit, 128}, CFieldCase{u"0", kChannelLimit, 0},
                      CFieldCase{u"254", kChannelLimit, 254}, CFieldCase{u"255", kChannelLimit, 255},
                      CFieldCase{u"300", kChannelLimit, 255}, CFieldCase{u"238", kHueLimit, 238},
                      CFieldCase{u"240", kHueLimit, 239}, CFieldCase{u"240", kSaturationLimit, 240},
                      CFieldCase{u"241", kLightnessLimit, 240}, CFieldCase{u"-5", kChannelLimit, 0},
                      CFieldCase{u"-0", kChannelLimit, 0}, CFieldCase{u"+7", kChannelLimit, 7},
                      CFieldCase{u"  42", kChannelLimit, 42}, CFieldCase{u"\t17", kChannelLimit, 17},
                      CFieldCase{u"42abc", kChannelLimit, 42}, CFieldCase{u"4 2", kChannelLimit, 4},
                      CFieldCase{u"", kChannelLimit, 0}, CFieldCase{u"abc", kChannelLimit, 0},
                      CFieldCase{u"-", kChannelLimit, 0}, CFieldCase{u"- 5", kChannelLimit, 0},
                      CFieldCase{u"\uFF11\uFF12", kChannelLimit, 0},  // full-width digits are not digits
                      // Numbers too large for an int still clamp to the limit (and to 0 below).
                      CFieldCase{u"99999999999999999999", kSaturationLimit, 240},
                      CFieldCase{u"-99999999999999999999", kSaturationLimit, 0}));

}  // namespace
}  // namespace vitrelle
