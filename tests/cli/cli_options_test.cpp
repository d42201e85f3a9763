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
    for (const char* bad : {"#GGG", "#12345", "#1234567", "", "#", "red", "#FF8000 ", "0x123456"})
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
    for (const char* bad : {"gradient:#FF0000", "gradient:#FF0000,#00FF00,#0000FF", "gradient:", "blue"})
        EXPECT_NE(ParseFillArgument(bad, p.textFill), "") << bad;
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
          "--aspect", "--line-spacing", "--align",     "--quality"})
        EXPECT_NE(usage.find(std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
}  // namespace vitrelle
