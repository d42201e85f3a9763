#include "font_cache.h"
#include "gfx/graphics.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

TEST(FontLookupTest, OnlyInstalledFamiliesCount)
{
    EXPECT_TRUE(IsFontFamilyInstalled("DejaVu Sans"));
    EXPECT_TRUE(IsFontFamilyInstalled("IPAGothic"));
    EXPECT_TRUE(IsFontFamilyInstalled("IPAゴシック"));  // a localized name of the same family
    EXPECT_FALSE(IsFontFamilyInstalled("メイリオ"));    // fontconfig would substitute it
    EXPECT_FALSE(IsFontFamilyInstalled(""));
    const auto families = InstalledFontFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}

TEST(FontLookupTest, UnknownFamilyGivesTheGenericSansSerifFont)
{
    const auto font = CreateFontWithFallback(u"No Such Family 123", 20, kFontStyleBold, CVLFontUnit::Point);
    ASSERT_TRUE(font->IsValid());
    EXPECT_EQ(font->FamilyName(), "sans-serif");
    EXPECT_EQ(font->Style(), kFontStyleBold);
    EXPECT_FLOAT_EQ(font->PixelSize(), 20 * 96.0f / 72.0f);

    // It measures like the family sans-serif resolves to.
    const auto dejavu = CreateFontWithFallback(u"DejaVu Sans", 20, kFontStyleBold, CVLFontUnit::Point);
    EXPECT_EQ(dejavu->FamilyName(), "DejaVu Sans");
    auto bitmap = CVLBitmap::Create(10, 10);
    CVLGraphics g(bitmap);
    const CVLStringFormat format;
    EXPECT_FLOAT_EQ(g.MeasureString(u"Fallback", *font, format).width,
                    g.MeasureString(u"Fallback", *dejavu, format).width);
}

TEST(FontLookupTest, SizesThatCannotMakeAFontFail)
{
    for (float size :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f})
        EXPECT_FALSE(CreateFontWithFallback(u"DejaVu Sans", size, 0, CVLFontUnit::Point)->IsValid()) << size;
}

TEST(FontCacheTest, ReusesTheFontForTheSameRequestOnly)
{
    CFontCache cache;
    const auto first = cache.GetFont(u"メイリオ", 32.0f, 0);
    EXPECT_EQ(cache.GetFont(u"メイリオ", 32.0f, 0), first);
    const auto bold = cache.GetFont(u"メイリオ", 32.0f, 1);
    EXPECT_NE(bold, first);
    EXPECT_EQ(cache.GetFont(u"メイリオ", 32.0f, 1), bold);
    EXPECT_NE(cache.GetFont(u"メイリオ", 33.0f, 1), bold);
    const auto lower = cache.GetFont(u"dejavu sans", 33.0f, 1);
    EXPECT_NE(cache.GetFont(u"DejaVu Sans", 33.0f, 1), lower);  // names compare case-sensitively
}

TEST(FontCacheTest, NanSizeIsNeverReused)
{
    CFontCache cache;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto a = cache.GetFont(u"DejaVu Sans", nan, 0);
    EXPECT_NE(cache.GetFont(u"DejaVu Sans", nan, 0), a);
}

TEST(FailedFontTest, MeasuresNothingAndDrawsNothing)
{
    auto bitmap = CVLBitmap::Create(50, 50);
    CVLGraphics g(bitmap);
    const auto failed = CVLFont::Failed();
    const CVLSizeF box = g.MeasureString(u"x", *failed, {});
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.height, 0);
    g.DrawString(u"x", *failed, {0, 0, 50, 50}, {}, CVLBrush::Solid(0xff000000));
    EXPECT_EQ(g.LastStatus(), CVLStatus::FontFailed);
    for (ARGB px : bitmap->StraightPixels())
        ASSERT_EQ(px, 0u);
}

}  // namespace
}  // namespace vitrelle
