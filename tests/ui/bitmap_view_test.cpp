// SPDX-License-Identifier: MIT
#include "bitmap_view.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace vitrelle {
namespace {

// Straight colours with opaque, translucent and fully transparent pixels, as the engine gets them.
// Translucent ones are at least half opaque: below that, taking colours out of premultiplication
// loses more than the rounding the comparison allows for.
const std::vector<ARGB> kPixels = {0xFFFF0000, 0x80FF0000, 0x00000000, 0xFF00FF00, 0x800000FF, 0xC0123456,
                                   0xFFFFFFFF, 0x00FFFFFF, 0xFF000000, 0xE0808080, 0xFFA0B0C0, 0x9AFFFF00};
// The two sides multiply to the twelve entries of kPixels, so a colour added there needs a new
// size here. Rows run from the top: pixel (x, y) is entry y * 4 + x, which makes (3, 0) the green
// 0xFF00FF00.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

// Spreads each colour into the bytes blue, green, red, alpha, so 0xC0123456 goes in as 56 34 12
// C0. For the other format it drops every fourth byte and the stride falls from 16 to 12; the
// alpha of kPixels then does not reach the engine.
std::shared_ptr<CVLBitmap> MakeBitmap(CVLBitmap::Format format)
{
    std::vector<std::uint8_t> bytes;
    for (ARGB c : kPixels)
        bytes.insert(bytes.end(), {BlueOf(c), GreenOf(c), RedOf(c), AlphaOf(c)});
    if (format == CVLBitmap::Format::Argb32)
        return CVLBitmap::FromStraightPixels(bytes.data(), kWidth, kHeight, kWidth * 4, format);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        rgb.insert(rgb.end(), {bytes[i], bytes[i + 1], bytes[i + 2]});
    return CVLBitmap::FromStraightPixels(rgb.data(), kWidth, kHeight, kWidth * 3, format);
}

struct ViewCase {
    const char* name;
    CVLBitmap::Format format;
    QImage::Format expected;
};

// GoogleTest finds this operator through the namespace of ViewCase and prints the name when a case
// fails, instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ViewCase& c)
{
    return os << c.name;
}

class BitmapViewFormat : public ::testing::TestWithParam<ViewCase> {};

TEST_P(BitmapViewFormat, ShowsTheBitmapsOwnPixelsAsTheEngineReadsThem)
{
    const auto bitmap = MakeBitmap(GetParam().format);
    ASSERT_TRUE(bitmap->IsValid());
    const QImage view = BitmapView(bitmap);
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.format(), GetParam().expected);
    EXPECT_EQ(view.size(), QSize(kWidth, kHeight));
    // No copy: the image reads the very bytes the engine drew.
    const CVLPixelView pixels = PixelsOf(*bitmap);
    EXPECT_EQ(view.constBits(), pixels.data);
    EXPECT_EQ(view.bytesPerLine(), pixels.stride);
    // What Qt shows, in straight colours: a view in the wrong format reads premultiplied words as straight.
    const QImage straight = view.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const ARGB engine = bitmap->GetPixel(x, y);
            const QRgb shown = straight.pixel(x, y);
            // Qt and the engine take translucent colours out of premultiplication with their own rounding.
            const int tolerance = qAlpha(shown) == 255 ? 0 : 1;
            EXPECT_EQ(qAlpha(shown), AlphaOf(engine)) << x << ", " << y;
            // Premultiplying by an alpha of zero wipes the colour: 0x00FFFFFF and 0x00000000 are
            // stored alike, so there is nothing left to compare.
            if (qAlpha(shown) == 0)
                continue;
            // An example of the rounding: red 0x12 (18) at alpha 0xC0 (192) is stored as 14, and
            // 14 * 255 / 192 is 18.6, which gives 18 when cut and 19 when rounded.
            EXPECT_LE(std::abs(qRed(shown) - RedOf(engine)), tolerance) << x << ", " << y;
            EXPECT_LE(std::abs(qGreen(shown) - GreenOf(engine)), tolerance) << x << ", " << y;
            EXPECT_LE(std::abs(qBlue(shown) - BlueOf(engine)), tolerance) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapViewFormat,
                         ::testing::Values(ViewCase{"Argb32", CVLBitmap::Format::Argb32,
                                                    QImage::Format_ARGB32_Premultiplied},
                                           ViewCase{"Rgb24", CVLBitmap::Format::Rgb24, QImage::Format_RGB32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapView, KeepsTheBitmapAliveWhileTheImageOrACopyOfItLives)
{
    auto bitmap = MakeBitmap(CVLBitmap::Format::Argb32);
    const std::weak_ptr<CVLBitmap> watch = bitmap;
    // The move gives up the test's own reference. If it were kept, the weak pointer below would
    // stay valid whatever the image does.
    auto view = std::make_unique<QImage>(BitmapView(std::move(bitmap)));
    const QImage copy = *view;
    view.reset();
    // Stops the test here on failure, because the reads below would touch pixels that are already
    // freed.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(copy.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(copy.pixel(3, 0), 0xFF00FF00u);
}

TEST(BitmapView, LetsTheBitmapGoWithTheLastImage)
{
    auto bitmap = MakeBitmap(CVLBitmap::Format::Argb32);
    const std::weak_ptr<CVLBitmap> watch = bitmap;
    {
        const QImage view = BitmapView(std::move(bitmap));
        const QImage copy = view;
        EXPECT_FALSE(watch.expired());
    }
    // Both images end with the block above, and the last one to go must release the bitmap.
    EXPECT_TRUE(watch.expired());
}

TEST(BitmapView, PaintingIntoTheImageLeavesTheBitmapAsItIs)
{
    const auto bitmap = MakeBitmap(CVLBitmap::Format::Argb32);
    const std::vector<ARGB> before = bitmap->StraightPixels();
    QImage view = BitmapView(bitmap);
    // The first write makes the image detach: it copies the pixels and changes the copy, and the
    // fill below works on that copy too.
    view.setPixel(0, 0, 0xFF0000FFu);
    view.fill(Qt::white);
    EXPECT_EQ(view.pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->StraightPixels(), before);
    EXPECT_NE(view.constBits(), PixelsOf(*bitmap).data);
}

TEST(BitmapView, NullForNoBitmapAndForAFailedOne)
{
    EXPECT_TRUE(BitmapView(nullptr).isNull());
    // Create hands back an object even when it fails, so validity has to be asked of the bitmap
    // and not of the pointer.
    const auto failed = CVLBitmap::Create(0, 0);
    ASSERT_FALSE(failed->IsValid());
    EXPECT_TRUE(BitmapView(failed).isNull());
    const auto tooLarge = CVLBitmap::Create(CVLBitmap::kMaxSide + 1, 1);
    EXPECT_TRUE(BitmapView(tooLarge).isNull());
}

}  // namespace
}  // namespace vitrelle
