// SPDX-License-Identifier: MIT
// The engine's public image calls for its callers: filling a rectangle for swatches and colour
// samples, and the pixels of a bitmap in place.
#include "fill.h"
#include "gfx/graphics.h"
#include "image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace vitrelle {
namespace {

// Checks two public calls on a bitmap, FillRectangle and PixelsOf. Each fill case is crossed with
// both pixel formats and painted onto two identical grounds, once through CVLGraphics and once
// through the call, and the straight pixels must agree. Each pixel case draws a single pixel and
// reads it back from the bitmap's memory while the graphics is still alive. Two plain tests cover
// failed bitmaps and an empty rectangle.
std::shared_ptr<CVLBitmap> Tile()
{
    auto tile = CVLBitmap::Create(3, 2);
    CVLGraphics graphics(tile);
    graphics.FillRectangle(CVLBrush::Solid(0xFF102030), {0, 0, 3, 2});
    // Only column 1 gets the half-transparent white, so it differs from columns 0 and 2 and a
    // horizontal shift in the tiling would show.
    graphics.FillRectangle(CVLBrush::Solid(0x80FFFFFF), {1, 0, 1, 2});
    return tile;
}

struct FillCase {
    const char* name;
    // Called once for each painting path, so the two paths never share a brush object.
    CVLBrush (*brush)();
    CVLRectF rect;
};

std::ostream& operator<<(std::ostream& os, const FillCase& c)
{
    return os << c.name;
}

// A ground with a colour gradient under the fill, so that blending over it shows.
std::shared_ptr<CVLBitmap> Ground(CVLBitmap::Format format)
{
    auto bitmap = CVLBitmap::Create(17, 13, format);
    CVLGraphics graphics(bitmap);
    // Alpha runs from 0xC0 to 0xFF, so in Argb32 the fills also blend over a ground that is not
    // opaque.
    graphics.FillRectangle(
        CVLBrush::LinearGradient({0, 0, 17, 13}, 0xC0FF0000, 0xFF0000FF, CVLBrush::GradientMode::Vertical),
        {0, 0, 17, 13});
    return bitmap;
}

class FillRectangleCase : public ::testing::TestWithParam<std::tuple<FillCase, CVLBitmap::Format>> {};

// The swatches and samples painted through the public call look exactly as the engine's own
// drawing context paints them.
TEST_P(FillRectangleCase, PaintsWhatTheGraphicsLayerPaints)
{
    const auto& [fill, format] = GetParam();
    const auto expected = Ground(format);
    {
        // The inner scope destroys this graphics before the expected pixels are read.
        CVLGraphics graphics(expected);
        graphics.FillRectangle(fill.brush(), fill.rect);
    }
    const auto actual = Ground(format);
    // Taken before the call, because the fill changes the bitmap in place.
    const std::vector<ARGB> ground = actual->StraightPixels();
    FillRectangle(*actual, fill.brush(), fill.rect);
    EXPECT_EQ(actual->StraightPixels(), expected->StraightPixels());
    // Without this, a fill that painted nothing on either path would pass.
    EXPECT_NE(actual->StraightPixels(), ground);
}

// Six fills in two formats make twelve tests. FractionalEdges starts at 1.5 and 0.25 but ends on
// whole pixels, at 8 and 4. ReachingOutside spans x from -4 to 36 and y from 10 to 50, so only
// rows 10 to 12 of the ground are hit.
INSTANTIATE_TEST_SUITE_P(
    Table, FillRectangleCase,
    ::testing::Combine(
        ::testing::Values(
            FillCase{"OpaqueWhole", [] { return CVLBrush::Solid(0xFF336699); }, {0, 0, 17, 13}},
            FillCase{"TranslucentPart", [] { return CVLBrush::Solid(0x4000FF00); }, {2, 3, 5, 4}},
            FillCase{"FractionalEdges", [] { return CVLBrush::Solid(0xFFFFFF00); }, {1.5f, 0.25f, 6.5f, 3.75f}},
            FillCase{"ReachingOutside", [] { return CVLBrush::Solid(0xFF000000); }, {-4, 10, 40, 40}},
            FillCase{"Gradient",
                     [] {
                         // The gradient spans 8 pixels while the rectangle is 17 wide, so the
                         // colours past the gradient's end are compared too.
                         return CVLBrush::LinearGradient({0, 0, 8, 8}, 0xFFFFFFFF, 0x00000000,
                                                         CVLBrush::GradientMode::Horizontal);
                     },
                     {0, 0, 17, 13}},
            FillCase{"TiledPicture", [] { return CVLBrush::Texture(Tile()); }, {1, 1, 15, 11}}),
        ::testing::Values(CVLBitmap::Format::Argb32, CVLBitmap::Format::Rgb24)),
    [](const auto& info) {
        // The format suffix keeps names unique, as in GradientRgb24; GoogleTest rejects
        // duplicates.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == CVLBitmap::Format::Argb32 ? "Argb32" : "Rgb24");
    });

TEST(FillRectangle, LeavesAFailedBitmapAndAnEmptyRectangleAlone)
{
    // A zero size still yields an object, only an invalid one, so it can be dereferenced here.
    const auto failed = CVLBitmap::Create(0, 0);
    FillRectangle(*failed, CVLBrush::Solid(0xFFFFFFFF), {0, 0, 4, 4});
    EXPECT_FALSE(failed->IsValid());

    const auto bitmap = CVLBitmap::Create(4, 4);
    FillRectangle(*bitmap, CVLBrush::Solid(0xFFFFFFFF), {1, 1, 0, 0});
    EXPECT_EQ(bitmap->StraightPixels(), std::vector<ARGB>(16, 0));
}

struct PixelsCase {
    const char* name;
    CVLBitmap::Format format;
    ARGB straight;
    std::uint32_t word;  // as it lies in memory
};

std::ostream& operator<<(std::ostream& os, const PixelsCase& c)
{
    return os << c.name;
}

class PixelsOfCase : public ::testing::TestWithParam<PixelsCase> {};

TEST_P(PixelsOfCase, GivesTheDrawnPixelsInPlaceAsPremultipliedWords)
{
    const PixelsCase& c = GetParam();
    const auto bitmap = CVLBitmap::Create(5, 3, c.format);
    {
        // Still drawing: the view must see the drawing finished.
        CVLGraphics graphics(bitmap);
        // This is the last pixel of the 5 x 3 bitmap, so finding it depends on the stride as well
        // as the column.
        graphics.FillRectangle(CVLBrush::Solid(c.straight), {4, 2, 1, 1});
        const CVLPixelView pixels = PixelsOf(*bitmap);
        ASSERT_NE(pixels.data, nullptr);
        EXPECT_EQ(pixels.width, 5);
        EXPECT_EQ(pixels.height, 3);
        // Rows may be padded, so the reads below step by the stride and not by width times 4.
        EXPECT_GE(pixels.stride, 5 * 4);
        EXPECT_EQ(pixels.format, c.format);
        std::uint32_t word = 0;
        std::memcpy(&word, pixels.data + 2 * pixels.stride + 4 * 4, sizeof word);
        // The top byte is masked off for Rgb24, where only the three colour bytes are compared.
        EXPECT_EQ(c.format == CVLBitmap::Format::Rgb24 ? (word & 0xFFFFFFu) : word, c.word);
        // The left neighbour in the same row must still be empty.
        std::memcpy(&word, pixels.data + 2 * pixels.stride + 3 * 4, sizeof word);
        EXPECT_EQ(word & 0xFFFFFFu, 0u);
    }
}

// HalfRed shows the premultiplying: red 0xFF times alpha 0x80 over 255 gives 0x80, hence
// 0x80800000. Transparent white becomes 0 because its colour is scaled by zero alpha.
INSTANTIATE_TEST_SUITE_P(Table, PixelsOfCase,
                         ::testing::Values(PixelsCase{"Opaque", CVLBitmap::Format::Argb32, 0xFF204060, 0xFF204060},
                                           PixelsCase{"HalfRed", CVLBitmap::Format::Argb32, 0x80FF0000, 0x80800000},
                                           PixelsCase{"Transparent", CVLBitmap::Format::Argb32, 0x00FFFFFF, 0},
                                           PixelsCase{"NoAlpha", CVLBitmap::Format::Rgb24, 0xFF204060, 0x204060}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PixelsOf, NothingForAFailedBitmap)
{
    // The bitmap is a temporary that ends with this statement, so the view's fields are compared
    // but its data is never read.
    const CVLPixelView pixels = PixelsOf(*CVLBitmap::Create(CVLBitmap::kMaxSide + 1, 2));
    EXPECT_EQ(pixels.data, nullptr);
    EXPECT_EQ(pixels.width, 0);
    EXPECT_EQ(pixels.height, 0);
    EXPECT_EQ(pixels.stride, 0);
}

}  // namespace
}  // namespace vitrelle
