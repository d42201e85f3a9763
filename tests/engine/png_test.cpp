// SPDX-License-Identifier: MIT
#include "gfx/graphics.h"
#include "gfx/parallel.h"
#include "gfx/png_writer.h"
#include "support/memory_maps.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace vitrelle {
namespace {

using test::HugePagesOffered;

std::shared_ptr<CVLBitmap> Sample()
{
    auto bitmap = CVLBitmap::Create(4, 3);
    CVLGraphics g(bitmap);
    g.FillRectangle(CVLBrush::Solid(0xffff0000), {0, 0, 2, 3});
    g.FillRectangle(CVLBrush::Solid(0x8000ff00), {2, 0, 1, 3});
    return bitmap;  // column 3 stays transparent
}

TEST(PngTest, RgbaKeepsStraightAlpha)
{
    for (const auto& options : {CVLPngOptions::Fast(), CVLPngOptions::Small()}) {
        const auto bytes = EncodePng(*Sample(), CVLPngColor::Rgba32, options);
        ASSERT_TRUE(bytes);
        const auto png = test::DecodePng(*bytes);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->colorType, 6);
        EXPECT_EQ(png->width, 4);
        EXPECT_EQ(png->height, 3);
        EXPECT_EQ(png->At(0, 0), 0xffff0000u);
        EXPECT_EQ(png->At(2, 1), 0x8000ff00u);
        EXPECT_EQ(png->At(3, 2), 0u);
    }
}

TEST(PngTest, RgbDropsAlpha)
{
    const auto bytes = EncodePng(*Sample(), CVLPngColor::Rgb24);
    ASSERT_TRUE(bytes);
    const auto png = test::DecodePng(*bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->colorType, 2);
    EXPECT_EQ(png->At(0, 0), 0xffff0000u);
    EXPECT_EQ(png->At(2, 0), 0xff00ff00u);
}

struct StripCase {
    const char* name;
    int width;
    int height;
    CVLPngColor color;
    int filterChoice;
    int threads;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngStripTest : public ::testing::TestWithParam<StripCase> {};

// Rows deflated in strips on several threads make one valid stream: every pixel comes back,
// whatever the number of strips and where they meet.
TEST_P(PngStripTest, EveryPixelComesBack)
{
    const StripCase& c = GetParam();
    std::vector<std::uint8_t> rgba(std::size_t(c.width) * std::size_t(c.height) * 4);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            std::uint8_t* p = rgba.data() + (std::size_t(y) * std::size_t(c.width) + std::size_t(x)) * 4;
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(y * 3);
            p[2] = std::uint8_t((x / 16 + y / 16) % 2 ? 200 : 40);
            p[3] = std::uint8_t(y % 64 < 32 ? 255 : (x + y) % 256);
        }
    const auto bitmap =
        CVLBitmap::FromStraightPixels(rgba.data(), c.width, c.height, c.width * 4, CVLBitmap::Format::Argb32);
    ASSERT_TRUE(bitmap->IsValid());
    CVLPngOptions options = CVLPngOptions::Fast();
    options.filterChoice = c.filterChoice;
    options.threads = c.threads;
    const auto bytes = EncodePng(*bitmap, c.color, options);
    ASSERT_TRUE(bytes);
    const auto png = test::DecodePng(*bytes);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, c.width);
    ASSERT_EQ(png->height, c.height);
    EXPECT_EQ(png->colorType, c.color == CVLPngColor::Rgba32 ? 6 : 2);
    const auto expected = bitmap->StraightPixels();
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ARGB want = c.color == CVLPngColor::Rgba32 ? expected[i] : (expected[i] | 0xFF000000u);
        if (png->pixels[i] != want && wrong++ < 5)
            ADD_FAILURE() << "pixel " << i << ": " << std::hex << png->pixels[i] << " != " << want;
    }
    EXPECT_EQ(wrong, 0);
}

// Strips hold at least 256 KB of rows: 300 x 1000 RGBA makes five, 3 x 30000 two. Adaptive
// filtering is fed to libspng a row at a time.
INSTANTIATE_TEST_SUITE_P(Cases, PngStripTest,
                         ::testing::Values(StripCase{"OnePixel", 1, 1, CVLPngColor::Rgba32, 0x20, 4},
                                           StripCase{"OneThread", 300, 1000, CVLPngColor::Rgba32, 0x20, 1},
                                           StripCase{"FiveStripsRgba", 300, 1000, CVLPngColor::Rgba32, 0x20, 5},
                                           StripCase{"FiveStripsRgb", 300, 1000, CVLPngColor::Rgb24, 0x20, 5},
                                           StripCase{"FiveStripsUnfiltered", 300, 1000, CVLPngColor::Rgba32, 0x08, 5},
                                           StripCase{"TallAndNarrow", 3, 30000, CVLPngColor::Rgba32, 0x20, 8},
                                           StripCase{"AdaptiveRgba", 300, 1000, CVLPngColor::Rgba32, 0xF8, 0},
                                           StripCase{"AdaptiveRgb", 301, 77, CVLPngColor::Rgb24, 0xF8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Noise does not compress: each strip's output then fills most of the room the writer sets
// aside for it, stored blocks (level 0) included.
TEST(PngTest, IncompressibleRowsComeBack)
{
    const int width = 500;
    const int height = 700;
    std::vector<std::uint8_t> bgra(std::size_t(width) * std::size_t(height) * 4);
    std::mt19937 random(3);
    for (std::uint8_t& byte : bgra)
        byte = std::uint8_t(random());
    const auto bitmap = CVLBitmap::FromStraightPixels(bgra.data(), width, height, width * 4, CVLBitmap::Format::Argb32);
    const auto expected = bitmap->StraightPixels();
    for (const int level : {0, 1, 9}) {
        CVLPngOptions options = CVLPngOptions::Fast();
        options.compressionLevel = level;
        options.threads = 4;
        const auto bytes = EncodePng(*bitmap, CVLPngColor::Rgba32, options);
        ASSERT_TRUE(bytes) << "level " << level;
        const auto png = test::DecodePng(*bytes);
        ASSERT_TRUE(png) << "level " << level;
        EXPECT_EQ(png->pixels, expected) << "level " << level;
    }
}

// The same image makes the same file on a machine of one thread and on one of many: the rows
// are split into strips by their size alone, whatever threads deflate them.
TEST(PngTest, TheBytesDoNotDependOnTheThreads)
{
    const int all = ParallelThreads();
    if (all < 2)
        GTEST_SKIP() << "one thread only";
    const int width = 300;
    const int height = 1000;  // five strips' worth of rows
    std::vector<std::uint8_t> bgra(std::size_t(width) * std::size_t(height) * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = std::uint8_t((i / 4 % 251) * (i % 4 + 1));
    const auto bitmap = CVLBitmap::FromStraightPixels(bgra.data(), width, height, width * 4, CVLBitmap::Format::Argb32);
    LimitParallelThreads(1);
    const auto alone = EncodePng(*bitmap, CVLPngColor::Rgba32, CVLPngOptions::Fast());
    LimitParallelThreads(all);
    const auto together = EncodePng(*bitmap, CVLPngColor::Rgba32, CVLPngOptions::Fast());
    ASSERT_TRUE(alone);
    ASSERT_TRUE(together);
    EXPECT_EQ(*alone, *together);
    const auto png = test::DecodePng(*together);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, bitmap->StraightPixels());
}

struct StateCase {
    const char* name;
    int width;
    int height;
    int strips;
};

void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngStreamStateTest : public ::testing::TestWithParam<StateCase> {};

// The deflate streams' state, written nearly whole by every stream, lies on huge pages where the
// system has them: for no more streams than it takes to finish in the fewest rounds, at least its
// first huge page, and past that no partial one. The file still holds every pixel.
TEST_P(PngStreamStateTest, StreamsStateLiesOnHugePages)
{
    const StateCase& c = GetParam();
    std::vector<std::uint8_t> bgra(std::size_t(c.width) * std::size_t(c.height) * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = std::uint8_t(i / 4 % 640 < 320 ? 0 : (i % 4 + 1) * 50);
    const auto bitmap =
        CVLBitmap::FromStraightPixels(bgra.data(), c.width, c.height, c.width * 4, CVLBitmap::Format::Argb32);
    const auto bytes = EncodePng(*bitmap, CVLPngColor::Rgba32, CVLPngOptions::Fast());
    ASSERT_TRUE(bytes);
    const CPngStripEncode encode = LastStripEncode();
    EXPECT_EQ(encode.strips, c.strips);
    // As few streams as finish the strips in as few rounds as the threads allow.
    const auto rounds = [&](int streams) { return (c.strips + streams - 1) / streams; };
    EXPECT_EQ(rounds(encode.streams), rounds(std::min(c.strips, ParallelThreads())));
    if (encode.streams > 1) {
        EXPECT_GT(rounds(encode.streams - 1), rounds(encode.streams)) << encode.streams << " streams";
    }
    EXPECT_GE(encode.stateBytes, std::size_t(encode.streams) * 256 * 1024);
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    if (HugePagesOffered()) {
        EXPECT_GE(encode.hugeAdvised, std::min(encode.stateBytes, kHuge));
        EXPECT_LE(encode.hugeAdvised, std::max(encode.stateBytes / kHuge * kHuge, kHuge));
    } else {
        EXPECT_EQ(encode.hugeAdvised, 0u);
    }
    const auto png = test::DecodePng(*bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, bitmap->StraightPixels());
}

// Strips of at least 256 KB of rows, at most 16.
INSTANTIATE_TEST_SUITE_P(Cases, PngStreamStateTest,
                         ::testing::Values(StateCase{"OneLetter", 21, 43, 1}, StateCase{"VerticalColumns", 130, 704, 2},
                                           StateCase{"RotatedLines", 834, 630, 9},
                                           StateCase{"TwentyLines", 896, 1280, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngTest, FailedBitmapHasNoPng)
{
    EXPECT_FALSE(EncodePng(*CVLBitmap::Create(0, 5), CVLPngColor::Rgba32));
    EXPECT_FALSE(EncodePng(*CVLBitmap::Create(CVLBitmap::kMaxSide + 1, 1), CVLPngColor::Rgba32));
}

TEST(BitmapTest, StartsTransparentAndConvertsAtTheEdges)
{
    auto bitmap = CVLBitmap::Create(3, 3);
    ASSERT_TRUE(bitmap->IsValid());
    EXPECT_EQ(bitmap->GetPixel(1, 1), 0u);
    EXPECT_EQ(bitmap->GetPixel(-1, 0), 0u);
    EXPECT_EQ(Unpremultiply(Premultiply(0x80ff0000)), 0x80ff0000u);
    EXPECT_EQ(Unpremultiply(Premultiply(0x00123456)), 0u);
}

}  // namespace
}  // namespace vitrelle
