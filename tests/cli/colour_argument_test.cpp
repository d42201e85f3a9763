// SPDX-License-Identifier: MIT
#include "colour_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace vitrelle {
namespace {

// Checks which colour arguments the command line accepts, the ARGB value each one gives and the
// exact wording of each refusal. Two tables drive two parameterised tests. An accepted row goes
// through ParseColorArgument and is compared with its value; a refused row must give no value, set
// its reason, and have that same reason appear inside the longer text of ColourErrorMessage. The
// rows share no state, so a new form or message needs only a new row.
struct ColourCase {
    const char* text;
    // Alpha is the top byte, then red, green and blue: opaque navy is 0xff000080, while blue with
    // alpha 0 is 0x000000ff.
    ARGB expected;
};

class ColourForms : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourForms, ReadAsTheColourTheyName)
{
    std::string why;
    // A refusal gives an empty optional, which equals no colour, not even 0x00000000, so the
    // transparent rows cannot pass by being refused.
    EXPECT_EQ(ParseColorArgument(GetParam().text, &why), GetParam().expected) << why;
}

// Fractions round to the nearest step of 255: alpha 0.5 is 127.5 and becomes 0x80, alpha 0.25 is
// 63.75 and becomes 0x40. Both function names take three or four values, so rgba(1,2,3) is opaque
// and rgb(1,2,3,0.25) is not.
INSTANTIATE_TEST_SUITE_P(
    Table, ColourForms,
    ::testing::Values(
        // Hex as the colour dialogs write it: six digits opaque, eight with alpha first.
        ColourCase{"#FF8000", 0xffff8000}, ColourCase{"ff8000", 0xffff8000}, ColourCase{"#80FF8000", 0x80ff8000},
        ColourCase{"#00000000", 0x00000000}, ColourCase{"#FF000080", 0xff000080},
        // #RGB doubles each digit.
        ColourCase{"#F80", 0xffff8800}, ColourCase{"#fff", 0xffffffff}, ColourCase{"#09a", 0xff0099aa},
        // CSS names in any case, the first and last of the table and both greys.
        ColourCase{"red", 0xffff0000}, ColourCase{"RED", 0xffff0000}, ColourCase{"RebeccaPurple", 0xff663399},
        ColourCase{"aliceblue", 0xfff0f8ff}, ColourCase{"yellowgreen", 0xff9acd32}, ColourCase{"grey", 0xff808080},
        ColourCase{"darkslategray", 0xff2f4f4f}, ColourCase{"navy", 0xff000080}, ColourCase{"lime", 0xff00ff00},
        ColourCase{"green", 0xff008000}, ColourCase{"transparent", 0x00000000}, ColourCase{"Transparent", 0x00000000},
        // rgb() and rgba() in CSS order, alpha 0-1 or a percentage, channels as numbers or percentages.
        ColourCase{"rgb(255,0,0)", 0xffff0000}, ColourCase{"rgb( 1 , 2 , 3 )", 0xff010203},
        ColourCase{"RGB(1,2,3)", 0xff010203}, ColourCase{"rgba(255,0,0,0.5)", 0x80ff0000},
        ColourCase{"rgba(255,0,0,50%)", 0x80ff0000}, ColourCase{"rgba(0,0,255,0)", 0x000000ff},
        ColourCase{"rgba(0,0,255,1)", 0xff0000ff}, ColourCase{"rgba(1,2,3)", 0xff010203},
        ColourCase{"rgb(1,2,3,0.25)", 0x40010203}, ColourCase{"rgb(100%,50%,0%)", 0xffff8000},
        ColourCase{"rgb(127.6,0,0)", 0xff800000},
        // The space form of CSS, with "/" before alpha.
        ColourCase{"rgb(255 128 0)", 0xffff8000}, ColourCase{"rgba(0 0 255 / 25%)", 0x400000ff},
        ColourCase{"rgb(0 0 255/0.5)", 0x800000ff}));

struct BadColourCase {
    const char* text;
    const char* why;  // what the message says is wrong
};

class BadColours : public ::testing::TestWithParam<BadColourCase> {};

TEST_P(BadColours, AreRefusedSayingWhereAndWhy)
{
    std::string why;
    EXPECT_EQ(ParseColorArgument(GetParam().text, &why), std::nullopt);
    EXPECT_EQ(why, GetParam().why);
    // Every refusal explains the forms, alpha first for eight digits.
    const std::string message = ColourErrorMessage(GetParam().text);
    // The colon and semicolon pin the reason as a complete clause; a message with only part of it,
    // or with more words before the semicolon, fails.
    EXPECT_NE(message.find(std::string(": ") + GetParam().why + ";"), std::string::npos) << message;
    EXPECT_NE(message.find("#AARRGGBB (alpha first: #80FF0000 is half-transparent red)"), std::string::npos) << message;
}

// Positions count from 1 over the whole argument, prefix included: in "#12G456" the G has index 3
// and is reported as character 4. A missing value is reported where it should have started, so
// "rgb(1,,3)" gives 7, the second comma. A bad digit is reported ahead of a bad count: "#FF8000 "
// has seven characters after "#", yet the message is about the space.
INSTANTIATE_TEST_SUITE_P(
    Table, BadColours,
    ::testing::Values(BadColourCase{"", "the colour is empty"},
                      BadColourCase{"#", "a hex colour has 3, 6 or 8 digits, not 0"},
                      BadColourCase{"#12345", "a hex colour has 3, 6 or 8 digits, not 5"},
                      BadColourCase{"#F800", "a hex colour has 3, 6 or 8 digits, not 4"},
                      BadColourCase{"#1234567", "a hex colour has 3, 6 or 8 digits, not 7"},
                      BadColourCase{"#12G456", "\"G\" at character 4 is not a hex digit"},
                      BadColourCase{"#FF8000 ", "\" \" at character 8 is not a hex digit"},
                      BadColourCase{"fff", "hex digits without \"#\" must be 6 or 8"},
                      BadColourCase{"redd", "unknown colour name"}, BadColourCase{"0x123456", "unknown colour name"},
                      BadColourCase{"rgb(300,0,0)", "\"300\" at character 5 is outside 0 to 255"},
                      BadColourCase{"rgb(0,-1,0)", "\"-1\" at character 7 is outside 0 to 255"},
                      BadColourCase{"rgb(0,0,101%)", "\"101%\" at character 9 is outside 0% to 100%"},
                      BadColourCase{"rgba(0,0,0,1.5)", "\"1.5\" at character 12 is outside 0 to 1"},
                      BadColourCase{"rgba(0,0,0,150%)", "\"150%\" at character 12 is outside 0% to 100%"},
                      BadColourCase{"rgb(a,0,0)", "\"a\" at character 5 is not a number"},
                      BadColourCase{"rgb(nan,0,0)", "\"nan\" at character 5 is not a number"},
                      BadColourCase{"rgb(1,,3)", "a value is missing at character 7"},
                      BadColourCase{"rgb(1,2)", "rgb() takes 3 values (red, green, blue) or 4 (and alpha), not 2"},
                      BadColourCase{"rgba(1,2,3,4,5)",
                                    "rgba() takes 3 values (red, green, blue) or 4 (and alpha), not 5"},
                      BadColourCase{"rgb(1,2,3", "no closing \")\""},
                      BadColourCase{"rgb(1,2,3)x", "\"x\" at character 11 follows the closing \")\""},
                      BadColourCase{"rgb(1 2 / 3 4)", "\"/\" at character 9 goes only before alpha: rgb(R G B / A)"},
                      BadColourCase{"rgba(1 2 3 /)", "a value is missing at character 13"}));

}  // namespace
}  // namespace vitrelle
