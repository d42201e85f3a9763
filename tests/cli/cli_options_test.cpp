// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vitrelle {
namespace {

// Runs one command line through the real parser and hands back its message, which is empty on
// success; the values land in the caller's request. The list is taken by value, so the insertion
// below changes a copy and a table test can still use its own list for labels afterwards.
std::string Parse(std::vector<const char*> args, CRenderRequest& request)
{
    // The parser gets a list shaped like the argv of main, where element 0 is the program name and
    // the options start at index 1. Unlike main's argv, no null pointer follows the last element,
    // so the count passed with it is the only limit.
    args.insert(args.begin(), "vitrelle-render");
    return ParseCommandLine(int(args.size()), args.data(), request);
}

// Six digits mean an opaque colour, so FF8000 comes back with ff put in front. Eight digits carry
// their own alpha as the first pair, which is how #80FF8000 becomes 0x80ff8000.
TEST(ColorArgumentTest, ReadsSixOrEightHexDigits)
{
    EXPECT_EQ(ParseColorArgument("#FF8000"), 0xffff8000u);
    EXPECT_EQ(ParseColorArgument("ff8000"), 0xffff8000u);
    EXPECT_EQ(ParseColorArgument("#80FF8000"), 0x80ff8000u);
    EXPECT_EQ(ParseColorArgument("#00000000"), 0u);
    // #GGG has the length of the short #RGB form, so it must fail on its digits. 12345 and 1234567
    // fall between the legal lengths, and 0x123456 is eight characters long but x is not a hex
    // digit. The trailing space after #FF8000 shows that the argument is not trimmed.
    for (const char* bad : {"#GGG", "#12345", "#1234567", "", "#", "redd", "#FF8000 ", "0x123456"})
        EXPECT_FALSE(ParseColorArgument(bad)) << bad;
}

TEST(FillArgumentTest, ReadsColoursAndGradients)
{
    CVLParams p;
    // The same fill is parsed twice on purpose: first as a gradient, then as a plain colour. The
    // second call has to set the type back to solid, or the old gradient would still be in force
    // under the new colour.
    EXPECT_EQ(ParseFillArgument("gradient:#FF0000,#800000FF", p.textFill), "");
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kGradient);
    EXPECT_EQ(p.textFill.gradientColor1, 0xffff0000u);
    EXPECT_EQ(p.textFill.gradientColor2, 0x800000ffu);
    EXPECT_EQ(ParseFillArgument("#123456", p.textFill), "");
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_EQ(p.textFill.color, 0xff123456u);
    // These sit around the limits of the list: one colour is too few, nine are one more than the
    // eight allowed, and nothing at all after the colon is refused too. The last is a misspelt
    // name without the gradient prefix.
    for (const char* bad : {"gradient:#FF0000", "gradient:red,red,red,red,red,red,red,red,red", "gradient:", "bleu"})
        EXPECT_NE(ParseFillArgument(bad, p.textFill), "") << bad;
}

using Stops = std::vector<CVLGradientExtra::Stop>;

// One accepted gradient text and the values it must give. Stop positions are percentages from 0 to
// 100, and the angle is the stored one in degrees, which can differ from the one typed.
struct GradientCase {
    const char* text;
    Stops stops;
    float angle;
    std::int32_t span;
};

class GradientArgumentTest : public ::testing::TestWithParam<GradientCase> {};

// Passes nothing but p.textFill, yet goes on to read p.extra.textGradient. The fill and its extra
// gradient sit in one record and the parser has to fill in both, so the fill given here is a
// member of a whole CVLParams and not a loose object.
TEST_P(GradientArgumentTest, ReadsStopsAngleAndSpan)
{
    const GradientCase& c = GetParam();
    CVLParams p;
    // Several cases give no angle and expect 0. Starting from 33 makes them fail if the parser
    // leaves the field alone when the text has no @ part.
    p.extra.textGradient.angle = 33;  // replaced, not kept
    ASSERT_EQ(ParseFillArgument(c.text, p.textFill), "") << c.text;
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kGradient);
    // GradientStops gives the full list for two-colour gradients as well, even where no extra
    // stops are stored. The comparison is by ==, so the uneven positions in the table are written
    // as 100.0f / 3 and 200.0f / 3 and not as rounded decimals.
    EXPECT_EQ(p.textFill.GradientStops(), c.stops) << c.text;
    // The two plain colour fields must match the ends of the list however many stops there are:
    // red,green,blue leaves red in the first and blue in the second.
    EXPECT_EQ(p.textFill.gradientColor1, c.stops.front().color);
    EXPECT_EQ(p.textFill.gradientColor2, c.stops.back().color);
    EXPECT_FLOAT_EQ(p.extra.textGradient.angle, c.angle) << c.text;
    EXPECT_EQ(p.extra.textGradient.span, c.span) << c.text;
}

// The name green is the CSS colour 008000, half as bright as lime, which is 00ff00. The alpha of
// the last constant comes from 50%: half of 255 is 127.5, which rounds to 128, or 0x80.
constexpr ARGB kR = 0xffff0000, kG = 0xff008000, kB = 0xff0000ff, kHalfB = 0x800000ff;
constexpr std::int32_t kLine = CVLGradientExtra::kSpanLine, kWhole = CVLGradientExtra::kSpanWhole;

// A colour without a position is spread evenly between its neighbours: three bare colours put the
// middle one at 50, and green between 10% and 90% lands at (10 + 90) / 2 = 50. Angles are stored
// from 0 up to but not including 360, so -90 becomes 270 and 360 becomes 0. Two stops may share a
// position, as at 20%. The 50% inside rgb() is an alpha, not a position, so that stop still ends
// at 100. Tests are named by index because the texts hold characters a test name may not.
INSTANTIATE_TEST_SUITE_P(
    Forms, GradientArgumentTest,
    ::testing::Values(
        GradientCase{"gradient:red,blue", {{kR, 0}, {kB, 100}}, 0, kLine},
        GradientCase{"gradient:red,blue@90", {{kR, 0}, {kB, 100}}, 90, kLine},
        GradientCase{"gradient:red,blue@-90", {{kR, 0}, {kB, 100}}, 270, kLine},
        GradientCase{"gradient:red,blue@360", {{kR, 0}, {kB, 100}}, 0, kLine},
        GradientCase{"gradient:red,blue@+22.5,whole", {{kR, 0}, {kB, 100}}, 22.5f, kWhole},
        GradientCase{"gradient:red,green,blue", {{kR, 0}, {kG, 50}, {kB, 100}}, 0, kLine},
        GradientCase{
            "gradient:red,green,green,blue,line", {{kR, 0}, {kG, 100.0f / 3}, {kG, 200.0f / 3}, {kB, 100}}, 0, kLine},
        GradientCase{"gradient:red 0%,green 40%,blue 100%", {{kR, 0}, {kG, 40}, {kB, 100}}, 0, kLine},
        GradientCase{"gradient:red 10%, green ,blue 90% @45", {{kR, 10}, {kG, 50}, {kB, 90}}, 45, kLine},
        GradientCase{"gradient:red,green 20%,green 20%,rgb(0 0 255 / 50%)",
                     {{kR, 0}, {kG, 20}, {kG, 20}, {kHalfB, 100}},
                     0,
                     kLine},
        GradientCase{
            "gradient:rgba(255,0,0,1) 0%,rgba(0,0,255,50%) 100%@180,whole", {{kR, 0}, {kHalfB, 100}}, 180, kWhole}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(GradientArgumentTest, RefusedFormsSayWhatIsWrongAndChangeNothing)
{
    // Each second string is a part of the message, so several rows check just the quoted piece of
    // input. In the row with 60%, a bare green and 40%, green is first placed halfway at 50%, so
    // the message blames colour 2 and not blue. That means the order check runs after the gaps are
    // filled.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"gradient:red", "with 2 to 8 colours"},
        {"gradient:red,red,red,red,red,red,red,red,red", "with 2 to 8 colours"},
        {"gradient:red,blue@", "the gradient angle must be a number of degrees from -360 to 360, not \"\""},
        {"gradient:red,blue@ninety", "not \"ninety\""},
        {"gradient:red,blue@361", "not \"361\""},
        {"gradient:red,blue@nan", "not \"nan\""},
        {"gradient:red 0%,blue 101%", "a gradient position must be from 0% to 100%, not \"101%\""},
        {"gradient:red -5%,blue", "not \"-5%\""},
        {"gradient:red x%,blue", "not \"x%\""},
        {"gradient:red 50%,green 40%,blue",
         "gradient positions must not go back: colour 2 at 40% comes after colour 1 at 50%"},
        {"gradient:red,green 30%,blue 20%", "colour 3 at 20% comes after colour 2 at 30%"},
        {"gradient:red 60%,green,blue 40%", "colour 2 at 50% comes after colour 1 at 60%"},
        {"gradient:red,bleu 50%,blue", "\"bleu\""},
        {"gradient:red,blue,sideways", "\"sideways\""},
    };
    // The record is new for each text, so whatever differs from the defaults afterwards was
    // written by the failing call itself.
    for (const auto& [text, expected] : cases) {
        CVLParams p;
        const std::string error = ParseFillArgument(text, p.textFill);
        EXPECT_NE(error.find(expected), std::string::npos) << text << ": " << error;
        // A new fill is solid, so finding a gradient here would mean the parser wrote to the
        // record before it had checked the whole text. Callers can rely on a refused argument
        // leaving the old fill and its extra gradient as they were.
        EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kSolid) << text;
        EXPECT_TRUE(p.extra.IsDefault()) << text;
    }
    // The canvas takes the same gradient texts with one exception, the line span. The whole span
    // and an angle are accepted for it and reach the canvas's own extra gradient.
    CVLParams p;
    EXPECT_EQ(ParseFillArgument("gradient:red,blue,line", p.canvasFill),
              "the canvas has no lines: leave out the span or use whole for its gradient");
    EXPECT_EQ(ParseFillArgument("gradient:red,blue@45,whole", p.canvasFill), "");
    EXPECT_FLOAT_EQ(p.extra.canvasGradient.angle, 45);
}

// Two colours at 0% and 100%, angle 0 and the line span are fully described by the two plain
// colour fields, so the extra gradient has to stay at its defaults even when all of that is
// spelled out. One departure is enough to store something: an angle of 30 for the first shadow, a
// third colour and a span for the second.
TEST(GradientArgumentTest, TheClassicFormStoresNoExtraGradient)
{
    CRenderRequest r;
    ASSERT_EQ(Parse({"--fill", "gradient:red 0%,blue 100%@0", "--shadow", "gradient:red,blue@30", "--shadow2",
                     "gradient:red,lime,blue,whole"},
                    r),
              "");
    EXPECT_TRUE(r.params->extra.textGradient.IsDefault());
    EXPECT_FLOAT_EQ(r.params->extra.shadowGradient.angle, 30);
    EXPECT_EQ(r.params->extra.shadow2Gradient.stops.size(), 3u);
    EXPECT_EQ(r.params->extra.shadow2Gradient.span, CVLGradientExtra::kSpanWhole);
}

// The commas inside rgb() do not split a gradient or an outline.
TEST(FillArgumentTest, EveryColourFormWorksInGradientsAndOutlines)
{
    CVLParams p;
    EXPECT_EQ(ParseFillArgument("gradient:rgb(255,0,0),rgba(0,0,255,0.5)", p.textFill), "");
    EXPECT_EQ(p.textFill.gradientColor1, 0xffff0000u);
    // The alpha in rgba() is a fraction of 255: 0.5 gives 127.5, rounded up to 128, or 0x80.
    EXPECT_EQ(p.textFill.gradientColor2, 0x800000ffu);
    EXPECT_EQ(ParseFillArgument("gradient:navy,#F80", p.textFill), "");
    EXPECT_EQ(p.textFill.gradientColor1, 0xff000080u);
    // In the short form each digit is doubled, so #F80 reads as FF8800 and is opaque.
    EXPECT_EQ(p.textFill.gradientColor2, 0xffff8800u);
    // The capital letter checks that colour names ignore case. The expected value is a full zero,
    // alpha included.
    EXPECT_EQ(ParseFillArgument("Transparent", p.canvasFill), "");
    EXPECT_EQ(p.canvasFill.color, 0x00000000u);

    CRenderRequest r;
    // The first value has four commas, and the last one, outside the brackets, is the one that
    // splits colour from width. The second has spaces in place of commas and no width.
    std::vector<const char*> args = {"--outline", "rgba(255,255,0,0.5),2.5", "--outline2", "rgb(0 128 0)"};
    args.insert(args.begin(), "vitrelle-render");
    ASSERT_EQ(ParseCommandLine(int(args.size()), args.data(), r), "");
    EXPECT_EQ(r.params->outlineColor, 0x80ffff00u);
    EXPECT_EQ(r.params->outlineWidth, 2.5f);
    EXPECT_EQ(r.params->outline2Color, 0xff008000u);
}

// Every option that takes a colour says how colours are written, alpha first, when one is refused.
TEST(FillArgumentTest, EveryColourErrorStatesTheAlphaFirstRule)
{
    // The rows fail for different reasons, and each reason must lead to the same hint. "red,2,3"
    // has a good colour but one part too many, and #80FFFFFF is a well-formed colour that
    // --flatten refuses because it is not opaque.
    const std::vector<std::vector<const char*>> cases = {
        {"--fill", "#FF00008"},       {"--fill", "rgb(1,2)"},
        {"--canvas", "gradient:red"}, {"--shadow", "gradient:red,rgb(300,0,0)"},
        {"--outline", "redd,2"},      {"--outline2", "red,2,3"},
        {"--flatten", "#80FFFFFF"},   {"--flatten", "whitish"},
    };
    // Each row is copied because the program name is inserted into it. The option is therefore at
    // index 1 in the failure message, not at 0 as in the tests that go through Parse.
    for (auto args : cases) {
        args.insert(args.begin(), "vitrelle-render");
        CRenderRequest r;
        const std::string error = ParseCommandLine(int(args.size()), args.data(), r);
        EXPECT_NE(error.find("#80FF0000 is half-transparent red"), std::string::npos) << args[1] << ": " << error;
    }
}

// Sets a value for each option in one run, so that a value landing in a neighbour's field shows
// up. The list mixes in forms that are easy to misread: -30 and 3,-4 start with or contain a minus
// sign and must be taken as values, and --shadow2-offset is joined to its value by an equals sign.
TEST(CommandLineTest, EveryFieldOptionReachesTheRecord)
{
    CRenderRequest r;
    ASSERT_EQ(Parse({"--font",
                     "IPAGothic",
                     "--size",
                     "48.5",
                     "--bold",
                     "--italic",
                     "--underline",
                     "--strikeout",
                     "--aspect",
                     "1.5",
                     "--line-spacing",
                     "120",
                     "--align",
                     "center",
                     "--rotate",
                     "-30",
                     "--style",
                     "outline2",
                     "--fill",
                     "#112233",
                     "--outline",
                     "#FF0000,2.5",
                     "--outline2",
                     "#00FF00",
                     "--shadow",
                     "#80FFFFFF",
                     "--shadow-offset",
                     "3,-4",
                     "--shadow2",
                     "gradient:#000000,#FFFFFF",
                     "--shadow2-offset=5,6",
                     "--canvas",
                     "#FFFFFF",
                     "--margins",
                     "1,2,3,4",
                     "--quality",
                     "sharp",
                     "-o",
                     "x.png",
                     "Text"},
                    r),
              "");
    const CVLParams& p = *r.params;
    // The record keeps the font name as UTF-16, so the bytes of the command line are converted on
    // the way in.
    EXPECT_EQ(p.fontName, u"IPAGothic");
    EXPECT_EQ(p.fontSize, 48.5f);
    EXPECT_TRUE(p.bold && p.italic && p.underline && p.strikeout);
    EXPECT_EQ(p.aspect, 1.5f);
    EXPECT_EQ(p.lineSpacing, 120.0f);
    EXPECT_EQ(p.alignment, 1);
    EXPECT_EQ(p.rotation, -30.0f);
    EXPECT_EQ(p.style, 2);
    // No option in the list names this field. False agrees with outline2 being a style that draws
    // translucent text opaque, which the warning table at the end of the tests relies on.
    EXPECT_FALSE(p.textAlphaAllowed);
    EXPECT_EQ(p.textFill.color, 0xff112233u);
    EXPECT_EQ(p.outlineColor, 0xffff0000u);
    EXPECT_EQ(p.outlineWidth, 2.5f);
    EXPECT_EQ(p.outline2Color, 0xff00ff00u);
    // The second outline was given as a colour alone, so its width stays at the default of 1.
    EXPECT_EQ(p.outline2Width, 1.0f);
    EXPECT_EQ(p.shadowFill.color, 0x80ffffffu);
    EXPECT_EQ(p.shadowOffsetX, 3.0f);
    EXPECT_EQ(p.shadowOffsetY, -4.0f);
    EXPECT_EQ(p.shadow2Fill.fillType, CVLBrushInfo::kGradient);
    EXPECT_EQ(p.shadow2OffsetY, 6.0f);
    EXPECT_EQ(p.canvasFill.color, 0xffffffffu);
    // The four margins start with the left one and end with the bottom one, so checking 1 and 4
    // catches a reversed order.
    EXPECT_EQ(p.marginLeft, 1);
    EXPECT_EQ(p.marginBottom, 4);
    EXPECT_EQ(p.quality, 0);
    EXPECT_EQ(r.output, "x.png");
    EXPECT_EQ(r.text, "Text");
}

TEST(CommandLineTest, BadValuesAreRefusedWithAMessage)
{
    // The number parsers of the C and C++ libraries accept nan, inf and 1e6, so a check that the
    // text is a number is not enough and the range has to be tested too. Other rows break the
    // grammar: --rotate lacks its value, --bold takes none, and the text may be given once, either
    // bare or through one of the two text options.
    const std::vector<std::vector<const char*>> cases = {
        {"--style", "fancy"},
        {"--size", "-3"},
        {"--size", "abc"},
        {"--size", "nan"},
        {"--size", "inf"},
        {"--aspect", "0"},
        {"--fill", "#GGG"},
        {"--outline", "#FF0000,x"},
        {"--outline", "#FF0000,1e6"},
        {"--shadow-offset", "1"},
        {"--margins", "1,2,3"},
        {"--margins", "99999999999"},
        {"--align", "middle"},
        {"--quality", "best"},
        {"--rotate"},
        {"--bold=yes"},
        {"--nope"},
        {"-x"},
        {"one", "two"},
        {"--text", "a", "--text-file", "f"},
    };
    for (const auto& args : cases) {
        CRenderRequest r;
        const std::string error = Parse(args, r);
        EXPECT_NE(error, "") << args[0];
    }
}

// One set of wrapping options and its outcome. Where an error is given, the width and mode are not
// looked at and the zeros are fillers.
struct WrapOptionCase {
    std::vector<const char*> args;
    std::int32_t width;
    std::int32_t mode;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, WrappingOptionsReachTheRecordOrAreRefused)
{
    // Both ends of the range, 0 and 100000, are accepted, and one step beyond either is refused.
    // 12.5 is refused and not cut down to 12.
    const std::vector<WrapOptionCase> cases = {
        {{}, 0, CVLExtraParams::kWrapWord, nullptr},
        {{"--width", "320"}, 320, CVLExtraParams::kWrapWord, nullptr},
        {{"--width=0", "--wrap", "char"}, 0, CVLExtraParams::kWrapChar, nullptr},
        {{"--wrap", "word", "--width", "100000"}, 100000, CVLExtraParams::kWrapWord, nullptr},
        {{"--width", "-1"}, 0, 0, "from 0 to 100000, not \"-1\""},
        {{"--width", "100001"}, 0, 0, "from 0 to 100000"},
        {{"--width", "12.5"}, 0, 0, "whole number of pixels"},
        {{"--width", "wide"}, 0, 0, "whole number of pixels"},
        {{"--wrap", "line"}, 0, 0, "unknown wrapping \"line\" (use word or char)"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("Text");
        CRenderRequest r;
        const std::string error = Parse(args, r);
        // The text is added to each row, so a list of one element is the row without options; in
        // the others both elements used here exist. Parse worked on a copy, so element 0 is still
        // the option.
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            // After a refusal the request is not read, since nothing here promises what it holds.
            continue;
        }
        ASSERT_EQ(error, "") << label;
        EXPECT_EQ(r.params->extra.wrapWidth, c.width) << label;
        EXPECT_EQ(r.params->extra.wrapMode, c.mode) << label;
    }
}

struct JoinOptionCase {
    std::vector<const char*> args;
    std::int32_t join, join2;
    float width, width2;
    const char* error;  // the whole message; null when the options are accepted
};

// The joins reach the record; a width is judged by its outline's join whatever the order of the
// options: up to 100 square, 512 round.
TEST(CommandLineTest, OutlineJoinsReachTheRecordAndDecideTheWidestOutline)
{
    constexpr std::int32_t S = CVLExtraParams::kJoinSquare;
    constexpr std::int32_t R = CVLExtraParams::kJoinRound;
    // The row with 300 before the round join passes, so widths can be judged only after the whole
    // line is read. Each outline goes by its own join: 100.5 on the second fails although the
    // first is round. The outline2 style adds a rule: a first outline of 200 needs both joins
    // round. In the plain style -512 is accepted beside a square second join, which is then not in
    // use. The join words, unlike colour names, must be in lower case.
    const std::vector<JoinOptionCase> cases = {
        {{}, S, S, 1, 1, nullptr},
        {{"--outline-join", "round"}, R, S, 1, 1, nullptr},
        {{"--outline2-join=round", "--outline-join", "square"}, S, R, 1, 1, nullptr},
        {{"--outline", "red,300", "--outline-join", "round"}, R, S, 300, 1, nullptr},
        {{"--outline-join", "round", "--outline", "red,-512"}, R, S, -512, 1, nullptr},
        {{"--outline2-join", "round", "--outline2", "red,512", "--outline", "red,100"}, S, R, 100, 512, nullptr},
        {{"--style", "outline2", "--outline", "red,200", "--outline-join", "round", "--outline2-join", "round"},
         R,
         R,
         200,
         1,
         nullptr},
        {{"--outline", "red,300"},
         0,
         0,
         0,
         0,
         "--outline width must be a number from -100 to 100 (-512 to 512 with the round join), not \"300\""},
        {{"--outline2", "red,100.5", "--outline-join", "round"},
         0,
         0,
         0,
         0,
         "--outline2 width must be a number from -100 to 100 (-512 to 512 with the round join), not \"100.5\""},
        {{"--outline", "red,513", "--outline-join", "round"},
         0,
         0,
         0,
         0,
         "--outline width must be a number from -100 to 100 (-512 to 512 with the round join), not \"513\""},
        {{"--style", "outline2", "--outline", "red,200", "--outline-join", "round"},
         0,
         0,
         0,
         0,
         "--outline width must be a number from -100 to 100 under a square --outline2, not \"200\""},
        {{"--outline-join", "bevel"}, 0, 0, 0, 0, "unknown --outline-join \"bevel\" (use square or round)"},
        {{"--outline2-join", "Round"}, 0, 0, 0, 0, "unknown --outline2-join \"Round\" (use square or round)"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("Text");
        CRenderRequest r;
        const std::string error = Parse(args, r);
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_EQ(error, c.error) << label;
            continue;
        }
        ASSERT_EQ(error, "") << label;
        EXPECT_EQ(r.params->extra.outlineJoin, c.join) << label;
        EXPECT_EQ(r.params->extra.outline2Join, c.join2) << label;
        EXPECT_EQ(r.params->outlineWidth, c.width) << label;
        EXPECT_EQ(r.params->outline2Width, c.width2) << label;
    }
}

// With a profile the widths are the renderer's to judge: the profile may bring the round join.
TEST(CommandLineTest, WideOutlinesOverAProfileAreLeftToTheRenderer)
{
    CRenderRequest r;
    // The table above refuses this same width of 300 with the default square join. Naming a
    // profile is the one thing that makes it pass, and the width must be stored unchanged for the
    // later check.
    EXPECT_EQ(Parse({"--profile", "sticker", "--outline", "red,300", "Text"}, r), "");
    EXPECT_EQ(r.params->outlineWidth, 300);
}

// One set of canvas options and its outcome. In the refused rows the four numbers are fillers and
// are not compared.
struct CanvasOptionCase {
    std::vector<const char*> args;
    std::int32_t width, height, place, fit;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, FixedCanvasOptionsReachTheRecordOrAreRefused)
{
    constexpr std::int32_t C = CVLExtraParams::kCentre;
    // A size is either 0x0, meaning none, or has both sides from 1 to 32767, so 640x0 is refused.
    // "1X32767" tries the smallest and the largest side at once, and a capital X as the separator.
    // The rows without --place expect the centre, so that is the default.
    const std::vector<CanvasOptionCase> cases = {
        {{}, 0, 0, C, CVLExtraParams::kFitNone, nullptr},
        {{"--canvas-size", "1280x720"}, 1280, 720, C, 0, nullptr},
        {{"--canvas-size=0x0", "--place", "bottom-right"}, 0, 0, CVLExtraParams::kBottomRight, 0, nullptr},
        {{"--canvas-size", "1X32767", "--place", "top-left", "--fit", "shrink"}, 1, 32767, 0, 1, nullptr},
        {{"--place", "top"}, 0, 0, CVLExtraParams::kTop, 0, nullptr},
        {{"--place", "centre", "--fit", "none"}, 0, 0, C, 0, nullptr},
        {{"--place", "bottom-left"}, 0, 0, CVLExtraParams::kBottomLeft, 0, nullptr},
        {{"--canvas-size", "640"}, 0, 0, 0, 0, "must be WIDTHxHEIGHT in whole pixels from 1 to 32767"},
        {{"--canvas-size", "-640x200"}, 0, 0, 0, 0, "not \"-640x200\""},
        {{"--canvas-size", "640x0"}, 0, 0, 0, 0, "(or 0x0 for none)"},
        {{"--canvas-size", "32768x10"}, 0, 0, 0, 0, "from 1 to 32767"},
        {{"--canvas-size", "axb"}, 0, 0, 0, 0, "WIDTHxHEIGHT"},
        {{"--place", "middle"}, 0, 0, 0, 0, "unknown place \"middle\" (use top-left, top, top-right"},
        {{"--fit", "grow"}, 0, 0, 0, 0, "unknown fit \"grow\" (use none or shrink)"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("Text");
        CRenderRequest r;
        const std::string error = Parse(args, r);
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << label;
        const CVLExtraParams& extra = r.params->extra;
        EXPECT_EQ(extra.canvasWidth, c.width) << label;
        EXPECT_EQ(extra.canvasHeight, c.height) << label;
        EXPECT_EQ(extra.place, c.place) << label;
        EXPECT_EQ(extra.fit, c.fit) << label;
    }
}

struct BlurOptionCase {
    std::vector<const char*> args;
    std::int32_t blur, blur2;
    std::uint32_t glowColour;
    std::int32_t glowRadius;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, BlurAndGlowOptionsReachTheRecordOrAreRefused)
{
    // Read from a new record and not written as a number, so the rows that leave the glow alone
    // follow the default if it changes.
    const std::uint32_t W = CVLExtraParams().glowColor;
    // A radius of 0 is legal and its colour is still recorded, as "red,0" shows. In the rgba() row
    // the split is at the comma after the closing bracket: 128 and 255 become 80 and FF, 0.5
    // becomes an alpha of 80, and the radius is 3. gold is a good colour by itself, so it is
    // refused for the missing radius.
    const std::vector<BlurOptionCase> cases = {
        {{}, 0, 0, W, 0, nullptr},
        {{"--shadow-blur", "12"}, 12, 0, W, 0, nullptr},
        {{"--shadow2-blur=1000", "--shadow-blur", "0"}, 0, 1000, W, 0, nullptr},
        {{"--glow", "#80FFD700,20"}, 0, 0, 0x80FFD700, 20, nullptr},
        {{"--glow", "rgba(0,128,255,0.5),3"}, 0, 0, 0x800080FF, 3, nullptr},
        {{"--glow", "red,0"}, 0, 0, 0xFFFF0000, 0, nullptr},
        {{"--shadow-blur", "-1"},
         0,
         0,
         W,
         0,
         "--shadow-blur must be a whole number of pixels from 0 to 1000, not \"-1\""},
        {{"--shadow2-blur", "1001"}, 0, 0, W, 0, "--shadow2-blur must be a whole number of pixels from 0 to 1000"},
        {{"--shadow-blur", "2.5"}, 0, 0, W, 0, "whole number of pixels"},
        {{"--glow", "gold"}, 0, 0, W, 0, "--glow must be COLOR,RADIUS, not \"gold\""},
        {{"--glow", "gold,5,6"}, 0, 0, W, 0, "--glow must be COLOR,RADIUS"},
        {{"--glow", "#GG0000,5"}, 0, 0, W, 0, "#AARRGGBB (alpha first"},
        {{"--glow", "gold,-3"},
         0,
         0,
         W,
         0,
         "--glow radius must be a whole number of pixels from 0 to 1000, not \"-3\""},
        {{"--glow", "gold,1001"}, 0, 0, W, 0, "from 0 to 1000"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("Text");
        CRenderRequest r;
        const std::string error = Parse(args, r);
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << label;
        const CVLExtraParams& extra = r.params->extra;
        EXPECT_EQ(extra.shadowBlur, c.blur) << label;
        EXPECT_EQ(extra.shadow2Blur, c.blur2) << label;
        EXPECT_EQ(extra.glowColor, c.glowColour) << label;
        EXPECT_EQ(extra.glowRadius, c.glowRadius) << label;
    }
}

// One set of layout options and its outcome; the digits and the flag count only where no error is
// given.
struct LayoutOptionCase {
    std::vector<const char*> args;
    std::int32_t tcyDigits;
    bool markup;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, TateChuYokoAndMarkupOptionsReachTheRecordOrAreRefused)
{
    // --markup is a flag without a value, so the --tcy after it must be read as an option of its
    // own. The digit count runs from 0 to 4, and 5 and -1 are the first values outside.
    const std::vector<LayoutOptionCase> cases = {
        {{}, 0, false, nullptr},
        {{"--tcy", "2"}, 2, false, nullptr},
        {{"--tcy=4", "--markup"}, 4, true, nullptr},
        {{"--markup", "--tcy", "0"}, 0, true, nullptr},
        {{"--tcy", "5"}, 0, false, "from 0 to 4, not \"5\""},
        {{"--tcy", "-1"}, 0, false, "from 0 to 4"},
        {{"--tcy", "two"}, 0, false, "whole number"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("Text");
        CRenderRequest r;
        const std::string error = Parse(args, r);
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << label;
        EXPECT_EQ(r.params->extra.tcyDigits, c.tcyDigits) << label;
        // The record holds the flag as a number, so it is turned into true or false before it is
        // compared.
        EXPECT_EQ(r.params->extra.markup != 0, c.markup) << label;
    }
}

// After the bare double dash, words are text even when they look like options. Without it, --style
// would be read as an option that lacks its value.
TEST(CommandLineTest, DoubleDashEndsOptions)
{
    CRenderRequest r;
    ASSERT_EQ(Parse({"--", "--style"}, r), "");
    EXPECT_EQ(r.text, "--style");
}

TEST(CommandLineTest, HelpDocumentsEveryOption)
{
    const std::string usage = UsageText();
    // The space added to each name keeps a longer option from standing in for a shorter one:
    // --shadow2 or --shadow-offset in the help must not count as --shadow. The list is kept by
    // hand, so a new option is checked here once its name is added.
    for (const char* name :
         {"--output", "--text",         "--text-file", "--batch",         "--font",           "--size",    "--bold",
          "--italic", "--underline",    "--strikeout", "--style",         "--fill",           "--shadow",  "--shadow2",
          "--canvas", "--outline",      "--outline2",  "--shadow-offset", "--shadow2-offset", "--margins", "--rotate",
          "--aspect", "--line-spacing", "--align",     "--quality",       "--format",         "--flatten"})
        EXPECT_NE(usage.find(std::string(name) + " "), std::string::npos) << name;
    EXPECT_NE(usage.find("#AARRGGBB with alpha FIRST (#80FF0000 is half-transparent red"), std::string::npos);
    for (const char* form : {"#RGB", "rgb(255,0,0)", "rgba(255,0,0,0.5)", "transparent", ".webp", ".jpg"})
        EXPECT_NE(usage.find(form), std::string::npos) << form;
}

TEST(CommandLineTest, ImageOptionsReachTheEncoder)
{
    CRenderRequest r;
    // --quality has two meanings told apart by its value: a number goes to the image encoder, a
    // word to the drawing of glyphs. Giving both shows that the later word does not wipe out the
    // earlier 75. The mixed case of WebP is accepted.
    ASSERT_EQ(Parse({"--format", "WebP", "--quality", "75", "--flatten", "rgb(0,0,128)", "--quality", "sharp"}, r), "");
    EXPECT_EQ(r.format, CVLImageFormat::Webp);
    EXPECT_EQ(r.encode.quality, 75);
    EXPECT_EQ(r.encode.flatten, 0xff000080u);
    EXPECT_EQ(r.params->quality, 0) << "a word still sets the glyph quality";
    CRenderRequest defaults;
    ASSERT_EQ(Parse({}, defaults), "");
    // Unset is kept apart from any real value, so later steps can tell that the user gave nothing.
    // ChooseOutputFormat depends on this to decide when to go by the file name.
    EXPECT_EQ(defaults.format, std::nullopt);
    EXPECT_EQ(defaults.encode.quality, std::nullopt);
    EXPECT_EQ(defaults.encode.flatten, std::nullopt);
    // The two numbers lie just outside the range from 0 to 100. transparent is a valid colour
    // elsewhere, but --flatten needs an opaque one.
    for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{
             {"--format", "gif"}, {"--quality", "101"}, {"--quality", "-1"}, {"--flatten", "transparent"}}) {
        CRenderRequest refused;
        EXPECT_NE(Parse(bad, refused), "") << bad[0] << " " << bad[1];
    }
}

struct OutputFormatCase {
    const char* output;
    std::optional<CVLImageFormat> given;   // --format
    std::optional<CVLImageFormat> chosen;  // nullopt: refused
};

class OutputFormat : public ::testing::TestWithParam<OutputFormatCase> {};

// The user's choice is read from r.format and the result is written to r.encode.format, so the two
// must not be mixed up. Starting the result at WebP makes the PNG and JPEG rows fail if the
// function leaves it alone.
TEST_P(OutputFormat, FollowsTheExtensionUnlessGiven)
{
    CRenderRequest r;
    r.format = GetParam().given;
    r.encode.format = CVLImageFormat::Webp;  // whatever was there before is replaced
    const std::string error = ChooseOutputFormat(r, GetParam().output);
    if (GetParam().chosen) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(r.encode.format, *GetParam().chosen);
    } else {
        EXPECT_EQ(error, "cannot tell the image format from the name \"" + std::string(GetParam().output) +
                             "\": known extensions are .png, .webp, .jpg and .jpeg (or give --format png|webp|jpeg)");
    }
}

using F = CVLImageFormat;
// A given format wins even over an extension that would be refused, as with a.gif and PNG. "-" and
// a name without an extension fall back to PNG. Case does not matter, and only the last extension
// counts, so a.png.bak is refused. The row with a folder that need not exist is refused for its
// extension, which takes no look at the disk.
INSTANTIATE_TEST_SUITE_P(
    Table, OutputFormat,
    ::testing::Values(OutputFormatCase{"a.png", std::nullopt, F::Png},
                      OutputFormatCase{"a.WEBP", std::nullopt, F::Webp},
                      OutputFormatCase{"a.jpg", std::nullopt, F::Jpeg},
                      OutputFormatCase{"a.Jpeg", std::nullopt, F::Jpeg}, OutputFormatCase{"-", std::nullopt, F::Png},
                      OutputFormatCase{"-", F::Jpeg, F::Jpeg}, OutputFormatCase{"no-extension", std::nullopt, F::Png},
                      OutputFormatCase{"a.png", F::Webp, F::Webp}, OutputFormatCase{"a.gif", F::Png, F::Png},
                      OutputFormatCase{"a.gif", std::nullopt, std::nullopt},
                      OutputFormatCase{"no-such-folder/a.txt", std::nullopt, std::nullopt},
                      OutputFormatCase{"a.png.bak", std::nullopt, std::nullopt}));

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// An empty list of warnings means that none may be given.
struct AlphaWarningCase {
    const char* name;
    std::vector<const char*> args;
    std::vector<std::string> warnings;
};

class AlphaWarnings : public ::testing::TestWithParam<AlphaWarningCase> {};

TEST_P(AlphaWarnings, NameTheOptionWhoseAlphaTheStyleIgnores)
{
    CRenderRequest r;
    // An alpha that the style ignores is no error: parsing succeeds and the warning is worked out
    // afterwards from the finished record. It also shows that a command line without text passes
    // the parser.
    ASSERT_EQ(Parse(GetParam().args, r), "");
    // The whole lists are compared, so an extra warning or a different order fails as well.
    EXPECT_EQ(IgnoredAlphaWarnings(*r.params), GetParam().warnings);
}

// Builds the full expected message from the option and style as the user types them, so a change
// of wording in the program needs a change here.
std::string Warning(const char* option, const char* style)
{
    return std::string("warning: ") + option + " is translucent, but the " + style +
           " style ignores its alpha and draws it opaque";
}

// One translucent stop is enough to warn about a gradient. An outline colour counts only when the
// style draws that outline: --outline2 gives no warning under outline, nor does --outline under
// shadow. Shadows keep their alpha, so they give none even at half strength. With two warnings,
// the one for --outline comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, AlphaWarnings,
    ::testing::Values(
        AlphaWarningCase{"PlainKeepsAlpha", {"--fill", "#80FF0000"}, {}},
        AlphaWarningCase{"OpaqueColours", {"--style", "outline2", "--fill", "red", "--outline", "blue"}, {}},
        AlphaWarningCase{"OutlineFill", {"--style", "outline", "--fill", "#80FF0000"}, {Warning("--fill", "outline")}},
        AlphaWarningCase{"TranslucentGradient",
                         {"--style", "shadow", "--fill", "gradient:red,rgba(0,0,0,0.5)"},
                         {Warning("--fill", "shadow")}},
        AlphaWarningCase{"Outlines",
                         {"--style", "outline2", "--outline", "rgba(0,0,0,0.5)", "--outline2", "#10FFFFFF"},
                         {Warning("--outline", "outline2"), Warning("--outline2", "outline2")}},
        AlphaWarningCase{"UnusedOutline2", {"--style", "outline", "--outline2", "#10FFFFFF"}, {}},
        AlphaWarningCase{"UnusedOutline", {"--style", "shadow", "--outline", "#10FFFFFF"}, {}},
        AlphaWarningCase{
            "ShadowsKeepAlpha", {"--style", "shadow2", "--shadow", "#80000000", "--shadow2", "#80000000"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle
