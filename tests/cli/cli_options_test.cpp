// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vitrelle {
namespace {

std::string Parse(std::vector<const char*> args, CRenderRequest& request)
{
    args.insert(args.begin(), "vitrelle-render");
    return ParseCommandLine(int(args.size()), args.data(), request);
}

TEST(ColorArgumentTest, ReadsSixOrEightHexDigits)
{
    EXPECT_EQ(ParseColorArgument("#FF8000"), 0xffff8000u);
    EXPECT_EQ(ParseColorArgument("ff8000"), 0xffff8000u);
    EXPECT_EQ(ParseColorArgument("#80FF8000"), 0x80ff8000u);
    EXPECT_EQ(ParseColorArgument("#00000000"), 0u);
    for (const char* bad : {"#GGG", "#12345", "#1234567", "", "#", "redd", "#FF8000 ", "0x123456"})
        EXPECT_FALSE(ParseColorArgument(bad)) << bad;
}

TEST(FillArgumentTest, ReadsColoursAndGradients)
{
    CVLParams p;
    EXPECT_EQ(ParseFillArgument("gradient:#FF0000,#800000FF", p.textFill), "");
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kGradient);
    EXPECT_EQ(p.textFill.gradientColor1, 0xffff0000u);
    EXPECT_EQ(p.textFill.gradientColor2, 0x800000ffu);
    EXPECT_EQ(ParseFillArgument("#123456", p.textFill), "");
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_EQ(p.textFill.color, 0xff123456u);
    for (const char* bad : {"gradient:#FF0000", "gradient:#FF0000,#00FF00,#0000FF", "gradient:", "bleu"})
        EXPECT_NE(ParseFillArgument(bad, p.textFill), "") << bad;
}

// The commas inside rgb() do not split a gradient or an outline.
TEST(FillArgumentTest, EveryColourFormWorksInGradientsAndOutlines)
{
    CVLParams p;
    EXPECT_EQ(ParseFillArgument("gradient:rgb(255,0,0),rgba(0,0,255,0.5)", p.textFill), "");
    EXPECT_EQ(p.textFill.gradientColor1, 0xffff0000u);
    EXPECT_EQ(p.textFill.gradientColor2, 0x800000ffu);
    EXPECT_EQ(ParseFillArgument("gradient:navy,#F80", p.textFill), "");
    EXPECT_EQ(p.textFill.gradientColor1, 0xff000080u);
    EXPECT_EQ(p.textFill.gradientColor2, 0xffff8800u);
    EXPECT_EQ(ParseFillArgument("Transparent", p.canvasFill), "");
    EXPECT_EQ(p.canvasFill.color, 0x00000000u);

    CRenderRequest r;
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
    const std::vector<std::vector<const char*>> cases = {
        {"--fill", "#FF00008"},       {"--fill", "rgb(1,2)"},
        {"--canvas", "gradient:red"}, {"--shadow", "gradient:red,rgb(300,0,0)"},
        {"--outline", "redd,2"},      {"--outline2", "red,2,3"},
        {"--flatten", "#80FFFFFF"},   {"--flatten", "whitish"},
    };
    for (auto args : cases) {
        args.insert(args.begin(), "vitrelle-render");
        CRenderRequest r;
        const std::string error = ParseCommandLine(int(args.size()), args.data(), r);
        EXPECT_NE(error.find("#80FF0000 is half-transparent red"), std::string::npos) << args[1] << ": " << error;
    }
}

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
    EXPECT_EQ(p.fontName, u"IPAGothic");
    EXPECT_EQ(p.fontSize, 48.5f);
    EXPECT_TRUE(p.bold && p.italic && p.underline && p.strikeout);
    EXPECT_EQ(p.aspect, 1.5f);
    EXPECT_EQ(p.lineSpacing, 120.0f);
    EXPECT_EQ(p.alignment, 1);
    EXPECT_EQ(p.rotation, -30.0f);
    EXPECT_EQ(p.style, 2);
    EXPECT_FALSE(p.textAlphaAllowed);
    EXPECT_EQ(p.textFill.color, 0xff112233u);
    EXPECT_EQ(p.outlineColor, 0xffff0000u);
    EXPECT_EQ(p.outlineWidth, 2.5f);
    EXPECT_EQ(p.outline2Color, 0xff00ff00u);
    EXPECT_EQ(p.outline2Width, 1.0f);
    EXPECT_EQ(p.shadowFill.color, 0x80ffffffu);
    EXPECT_EQ(p.shadowOffsetX, 3.0f);
    EXPECT_EQ(p.shadowOffsetY, -4.0f);
    EXPECT_EQ(p.shadow2Fill.fillType, CVLBrushInfo::kGradient);
    EXPECT_EQ(p.shadow2OffsetY, 6.0f);
    EXPECT_EQ(p.canvasFill.color, 0xffffffffu);
    EXPECT_EQ(p.marginLeft, 1);
    EXPECT_EQ(p.marginBottom, 4);
    EXPECT_EQ(p.quality, 0);
    EXPECT_EQ(r.output, "x.png");
    EXPECT_EQ(r.text, "Text");
}

TEST(CommandLineTest, BadValuesAreRefusedWithAMessage)
{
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

struct WrapOptionCase {
    std::vector<const char*> args;
    std::int32_t width;
    std::int32_t mode;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, WrappingOptionsReachTheRecordOrAreRefused)
{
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
        const std::string label = args.size() > 1 ? std::string(args[0]) + " " + args[1] : "defaults";
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << label << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << label;
        EXPECT_EQ(r.params->extra.wrapWidth, c.width) << label;
        EXPECT_EQ(r.params->extra.wrapMode, c.mode) << label;
    }
}

struct CanvasOptionCase {
    std::vector<const char*> args;
    std::int32_t width, height, place, fit;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, FixedCanvasOptionsReachTheRecordOrAreRefused)
{
    constexpr std::int32_t C = CVLExtraParams::kCentre;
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

struct LayoutOptionCase {
    std::vector<const char*> args;
    std::int32_t tcyDigits;
    bool markup;
    const char* error;  // a part of the message; null when the options are accepted
};

TEST(CommandLineTest, TateChuYokoAndMarkupOptionsReachTheRecordOrAreRefused)
{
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
        EXPECT_EQ(r.params->extra.markup != 0, c.markup) << label;
    }
}

TEST(CommandLineTest, DoubleDashEndsOptions)
{
    CRenderRequest r;
    ASSERT_EQ(Parse({"--", "--style"}, r), "");
    EXPECT_EQ(r.text, "--style");
}

TEST(CommandLineTest, HelpDocumentsEveryOption)
{
    const std::string usage = UsageText();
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
    ASSERT_EQ(Parse({"--format", "WebP", "--quality", "75", "--flatten", "rgb(0,0,128)", "--quality", "sharp"}, r), "");
    EXPECT_EQ(r.format, CVLImageFormat::Webp);
    EXPECT_EQ(r.encode.quality, 75);
    EXPECT_EQ(r.encode.flatten, 0xff000080u);
    EXPECT_EQ(r.params->quality, 0) << "a word still sets the glyph quality";
    CRenderRequest defaults;
    ASSERT_EQ(Parse({}, defaults), "");
    EXPECT_EQ(defaults.format, std::nullopt);
    EXPECT_EQ(defaults.encode.quality, std::nullopt);
    EXPECT_EQ(defaults.encode.flatten, std::nullopt);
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

struct AlphaWarningCase {
    const char* name;
    std::vector<const char*> args;
    std::vector<std::string> warnings;
};

class AlphaWarnings : public ::testing::TestWithParam<AlphaWarningCase> {};

TEST_P(AlphaWarnings, NameTheOptionWhoseAlphaTheStyleIgnores)
{
    CRenderRequest r;
    ASSERT_EQ(Parse(GetParam().args, r), "");
    EXPECT_EQ(IgnoredAlphaWarnings(*r.params), GetParam().warnings);
}

std::string Warning(const char* option, const char* style)
{
    return std::string("warning: ") + option + " is translucent, but the " + style +
           " style ignores its alpha and draws it opaque";
}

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
