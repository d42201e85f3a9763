// SPDX-License-Identifier: MIT
// Texture pictures at the edges of what vitrelle-render takes. A picture at the size limit, in
// each format, costs its 32-bit size about once above what the same program takes for a tiny
// picture of that format on this machine, whatever the allocator. Files of other kinds are
// refused by their signature before any decoder sees them. The textures of one image share one
// budget. Every file is made here; the large ones are holes in sparse files or compress to little.
#include "run_measured.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;
using test::CTestLayout;
using test::CTestPicture;

// The largest picture decodes to 256 MiB of 32-bit pixels.
constexpr int kLimitSide = 8192;
constexpr long kLimitKiB = long(kLimitSide) * kLimitSide * 4 / 1024;
// Allocator noise beyond a baseline, a sixteenth of a picture at the limit.
constexpr long kSlackKiB = kLimitKiB / 16;

CTestPicture Filled(int width, int height, ARGB colour)
{
    CTestPicture picture{width, height, nullptr};
    if (colour != 0)
        picture.at = [colour](int, int) { return colour; };
    return picture;
}

CChildRun Render(const fs::path& folder, const std::vector<std::string>& options)
{
    std::vector<std::string> args = options;
    for (const char* a : {"--text", "x", "-o", "out.png"})
        args.emplace_back(a);
    return RunMeasured(args, folder);
}

struct CLimitCase {
    const char* label;
    CTestLayout layout;
    ARGB colour;        // 0: black (transparent where there is alpha), left as a hole where it can be
    const char* style;  // plain draws the glyphs' texture translucently, outline opaque
    double times;       // the picture's 32-bit size it may cost
};

const CLimitCase kLimitCases[] = {
    {"Bmp", CTestLayout::Bmp24, 0, "plain", 1.3},
    {"Tiff", CTestLayout::Tiff24, 0, "plain", 1.3},
    {"Png", CTestLayout::Png24, 0xff2040e0, "plain", 1.3},
    {"Jpeg", CTestLayout::JpegBaseline, 0xff2040e0, "plain", 1.3},
    {"Gif", CTestLayout::Gif, 0xff2040e0, "plain", 1.3},
    {"TranslucentPngDrawnOpaque", CTestLayout::Png32, 0x802040e0, "outline", 1.3},
    // Cairo draws premultiplied pixels: drawn translucently, a translucent picture needs a
    // premultiplied copy beside its own straight pixels: twice the picture.
    {"TranslucentPngDrawnTranslucently", CTestLayout::Png32, 0x802040e0, "plain", 2.5},
};

class PictureAtTheLimitTest : public ::testing::TestWithParam<CLimitCase> {
protected:
    test::CTempFolder temp{"vitrelle-limits"};
};

TEST_P(PictureAtTheLimitTest, CostsItsSizeOnceAboveATinyPicture)
{
    const CLimitCase& c = GetParam();
    ASSERT_TRUE(test::WriteTestPicture(temp / "tiny", Filled(16, 12, c.colour), c.layout));
    ASSERT_TRUE(test::WriteTestPicture(temp / "large", Filled(kLimitSide, kLimitSide, c.colour), c.layout));

    const CChildRun tiny = Render(temp.Path(), {"--style", c.style, "--fill", "texture:tiny"});
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    const CChildRun large = Render(temp.Path(), {"--style", c.style, "--fill", "texture:large"});

    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_TRUE(fs::exists(temp / "out.png"));
    const long allowedKiB = long(c.times * double(kLimitKiB));
    EXPECT_LT(large.peakKiB, tiny.peakKiB + allowedKiB)
        << "a picture of " << kLimitKiB << " KiB took " << large.peakKiB - tiny.peakKiB << " KiB more than a tiny one";
    std::printf("%-34s peak RSS %7ld KiB, tiny picture %6ld KiB: %.2f times the picture\n", c.label, large.peakKiB,
                tiny.peakKiB, double(large.peakKiB - tiny.peakKiB) / double(kLimitKiB));
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureAtTheLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.label); });

using Bytes = std::string;

Bytes Le16(unsigned v)
{
    return Bytes{char(v & 0xff), char(v >> 8)};
}

Bytes Le32(unsigned v)
{
    return Le16(v & 0xffff) + Le16(v >> 16);
}

struct COtherFormatCase {
    const char* label;
    std::function<Bytes()> make;
};

// Files gdk-pixbuf, ImageMagick or a browser would show, each small.
const COtherFormatCase kOtherFormats[] = {
    // A large blurred rectangle: expensive for any SVG renderer.
    {"Svg",
     [] {
         return Bytes(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\"><filter id=\"b\">"
             "<feGaussianBlur stdDeviation=\"60\"/></filter><rect width=\"4000\" height=\"4000\" "
             "fill=\"#d02010\" filter=\"url(#b)\"/></svg>");
     }},
    {"Xpm",
     [] {
         return Bytes(
             "/* XPM */\nstatic char *p[] = {\"2 2 2 1\", \"a c #ff0000\", \"b c #0000ff\", \"ab\", \"ba\"};\n");
     }},
    {"Ppm", [] { return Bytes("P6\n2 2\n255\n") + Bytes(12, '\x7f'); }},
    {"Pgm", [] { return Bytes("P5\n2 2\n255\n") + Bytes(4, '\x7f'); }},
    // An icon holding a PNG, as icons have since Windows Vista.
    {"Ico",
     [] {
         const Bytes png =
             test::TestPictureBytes({16, 16, [](int, int) { return ARGB(0xff2040e0); }}, CTestLayout::Png32);
         return Bytes("\0\0\1\0\1\0", 6) + Bytes{16, 16, 0, 0} + Le16(1) + Le16(32) + Le32(unsigned(png.size())) +
                Le32(22) + png;
     }},
    {"Tga",
     [] {
         return Bytes("\0\0\2", 3) + Bytes(9, '\0') + Le16(2) + Le16(2) + Bytes{24, 0} + Bytes(12, '\x40');
     }},
    {"WebP", [] { return Bytes("RIFF") + Le32(30) + Bytes("WEBPVP8L") + Le32(18) + Bytes(18, '\0'); }},
};

class OtherPictureFormatTest : public ::testing::TestWithParam<COtherFormatCase> {
protected:
    test::CTempFolder temp{"vitrelle-limits"};
};

TEST_P(OtherPictureFormatTest, IsRefusedBeforeDecodingWhateverItIsCalled)
{
    ASSERT_TRUE(test::WriteTestPicture(temp / "tiny.png", Filled(16, 12, 0xff2040e0), CTestLayout::Png24));
    const CChildRun tiny = Render(temp.Path(), {"--fill", "texture:tiny.png"});
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    fs::remove(temp / "out.png");
    const Bytes bytes = GetParam().make();
    std::ofstream(temp / "picture.png", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    const CChildRun run = Render(temp.Path(), {"--fill", "texture:picture.png"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vitrelle-render: cannot load the texture picture \"picture.png\": unsupported picture format "
              "(png, jpeg, gif, bmp or tiff are accepted)\n");
    EXPECT_FALSE(fs::exists(temp / "out.png"));
    EXPECT_LT(run.peakKiB, tiny.peakKiB + kSlackKiB) << "something was decoded";
}

INSTANTIATE_TEST_SUITE_P(Files, OtherPictureFormatTest, ::testing::ValuesIn(kOtherFormats),
                         [](const auto& info) { return std::string(info.param.label); });

struct CBudgetCase {
    const char* label;
    std::vector<std::string> first;   // a run before, when not empty (one that saves a profile)
    std::vector<std::string> render;  // the run checked
    int status;
    const char* err;
};

// The canvas and the glyphs take a picture at the limit each (8192 x 8192, 64 Mi pixels): the
// shadow's picture is one too many. An 8192 x 8191 glyph picture leaves room for 8192 pixels.
constexpr const char* kOverBudget =
    "vitrelle-render: cannot load the texture picture \"small.png\": the textures of one image may hold 128 Mi "
    "pixels in all; this picture of 16 x 12 pixels would go beyond that\n";

const CBudgetCase kBudgetCases[] = {
    {"ThreeTexturesOverTheBudget",
     {},
     {"--style", "shadow", "--canvas", "texture:a.bmp", "--fill", "texture:b.bmp", "--shadow", "texture:small.png"},
     1,
     kOverBudget},
    {"ThreeTexturesFillingTheBudget",
     {},
     {"--style", "shadow", "--canvas", "texture:a.bmp", "--fill", "texture:shorter.bmp", "--shadow",
      "texture:room.png"},
     0,
     ""},
    {"AProfilesTexturesCountToo",
     {"--canvas", "texture:a.bmp", "--fill", "texture:b.bmp", "--save-profile", "large"},
     {"--profile", "large", "--style", "shadow", "--shadow", "texture:small.png"},
     1,
     kOverBudget},
};

class TextureBudgetTest : public ::testing::TestWithParam<CBudgetCase> {
protected:
    test::CTempFolder temp{"vitrelle-limits"};
};

TEST_P(TextureBudgetTest, AllTexturesOfAnImageShareOneBudget)
{
    const CBudgetCase& c = GetParam();
    ASSERT_TRUE(test::WriteTestPicture(temp / "a.bmp", Filled(kLimitSide, kLimitSide, 0), CTestLayout::Bmp24));
    ASSERT_TRUE(test::WriteTestPicture(temp / "b.bmp", Filled(kLimitSide, kLimitSide, 0), CTestLayout::Bmp24));
    ASSERT_TRUE(
        test::WriteTestPicture(temp / "shorter.bmp", Filled(kLimitSide, kLimitSide - 1, 0), CTestLayout::Bmp24));
    ASSERT_TRUE(test::WriteTestPicture(temp / "small.png", Filled(16, 12, 0xff2040e0), CTestLayout::Png24));
    ASSERT_TRUE(test::WriteTestPicture(temp / "room.png", Filled(64, 128, 0xff2040e0), CTestLayout::Png24));
    if (!c.first.empty()) {
        const CChildRun first = RunMeasured(c.first, temp.Path());
        ASSERT_EQ(first.status, 0) << first.err;
    }

    const CChildRun run = Render(temp.Path(), c.render);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fs::exists(temp / "out.png"), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureBudgetTest, ::testing::ValuesIn(kBudgetCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
