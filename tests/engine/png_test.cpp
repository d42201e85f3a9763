#include "gfx/graphics.h"
#include "gfx/png_writer.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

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
