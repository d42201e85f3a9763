// SPDX-License-Identifier: MIT
// Outline copies drawn once with their union coverage, against the exact union computed here in
// double precision from the line's own raster (at most 1 per channel anywhere) and against
// drawing the copies one by one (for greyscale antialiasing at most 3 per channel for outlines
// up to 3 pixels wide, and equal away from the antialiased rim, where every copy leaves a pixel
// as it was or covers it).
#include "gfx/graphics.h"
#include "passes.h"
#include "render.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

struct UnionCase {
    std::string name;
    int style;  // 1: a square of copies, 2: the ring of the second outline
    float width1;
    float width2;
    float aspect;
    float rotation;  // a quarter turn or a half turn: the copies stay on the pixel grid
    bool subpixel;   // the opaque-canvas hint, one coverage per channel
    bool vertical;
    std::u16string text = u"縁取り Ag";
    // A long line in a large font on a wide canvas: too many pixels for one strip of the raster.
    float fontSize = 20;
    int canvasWidth = 280;
    int canvasHeight = 280;
};

void PrintTo(const UnionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Premultiplied pixels straight from a canvas.
class CRawPixels {
public:
    explicit CRawPixels(const CVLBitmap& bitmap)
        : width_(bitmap.Width()),
          height_(bitmap.Height()),
          data_(cairo_image_surface_get_data(bitmap.Surface())),
          stride_(cairo_image_surface_get_stride(bitmap.Surface()))
    {
        cairo_surface_flush(bitmap.Surface());
    }
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return 0;
        return reinterpret_cast<const std::uint32_t*>(data_ + std::size_t(y) * std::size_t(stride_))[x];
    }

private:
    int width_;
    int height_;
    const unsigned char* data_;
    int stride_;
};

int Channel(std::uint32_t pixel, int ch)
{
    return int((pixel >> (8 * ch)) & 0xFF);
}

constexpr ARGB kOutline = 0xFF2080E0;

class OutlineUnionTest : public ::testing::TestWithParam<UnionCase> {
protected:
    static void TearDownTestSuite()
    {
        std::cout << "largest difference from the exact union: " << worstFromExact_
                  << "; from the copies drawn one by one, outlines up to 3 px: " << worstFromCopiesNarrow_
                  << ", wider: " << worstFromCopiesWide_ << "\n";
    }

    // A canvas with a background that is not one colour, so that the colour is drawn over
    // different pixels, and the transform of an outlined line centred on it.
    std::shared_ptr<CVLBitmap> Canvas(bool background) const
    {
        const int w = GetParam().canvasWidth;
        const int h = GetParam().canvasHeight;
        auto bitmap = CVLBitmap::Create(w, h);
        CVLGraphics g(bitmap);
        if (background) {
            g.FillRectangle(CVLBrush::Solid(GetParam().subpixel ? 0xFF336699 : 0), {0, 0, float(w), float(h)});
            g.FillRectangle(CVLBrush::Solid(0x80FF8000), {0, 0, float(w / 2), float(h)});
        }
        return bitmap;
    }
    void Place(CVLGraphics& g) const
    {
        const UnionCase& c = GetParam();
        g.SetTextRenderingHint(c.subpixel ? CVLTextHint::ClearTypeGridFit : CVLTextHint::AntiAlias);
        g.TranslateTransform(float(c.canvasWidth) / 2, float(c.canvasHeight) / 2);
        g.RotateTransform(c.rotation);
        g.ScaleTransform(c.aspect, 1.0f);
    }

    static inline int worstFromExact_ = 0;
    static inline int worstFromCopiesNarrow_ = 0;
    static inline int worstFromCopiesWide_ = 0;
};

TEST_P(OutlineUnionTest, MatchesTheExactUnionAndTheCopiesDrawnOneByOne)
{
    const UnionCase& c = GetParam();
    const CVLFontPtr font = CreateFontWithFallback(u"IPAGothic", c.fontSize, 0, CVLFontUnit::Point);
    ASSERT_TRUE(font && font->IsValid());
    CVLStringFormat format;
    if (c.vertical)
        format.flags |= CVLStringFormat::DirectionVertical;
    const std::vector<CVLPointF> offsets =
        c.style == 1 ? OutlineOffsets(c.width1, c.aspect) : Outline2Offsets(c.width1, c.width2, c.aspect);
    ASSERT_FALSE(offsets.empty());

    CVLRectF rect;
    {
        auto scratch = Canvas(false);
        CVLGraphics g(scratch);
        const CVLSizeF size = g.MeasureString(c.text, *font, format);
        rect = {-size.width / 2, -size.height / 2, size.width, size.height};
    }
    // The copies three ways: united (the fast path), one by one, and the line's own raster at
    // the first copy's place for the exact union.
    auto united = Canvas(true);
    auto copies = Canvas(true);
    const auto background = Canvas(true);
    auto raster = Canvas(false);
    {
        CVLGraphics g(united);
        Place(g);
        g.DrawStringCopies(c.text, *font, rect, format, kOutline, offsets);
        EXPECT_EQ(g.CopyCounts().united, 1u) << "the union's fast path did not run";
        EXPECT_EQ(g.CopyCounts().combined + g.CopyCounts().oneByOne, 0u);
        // One coverage per pixel and a few hundred copies keep 32-bit sums; subpixel coverage or
        // thousands of copies cannot.
        if (!c.subpixel && offsets.size() <= 1000) {
            EXPECT_EQ(g.CopyCounts().narrowSums, 1u) << "the table of sums was not kept in 32 bits";
        }
        if (c.subpixel || offsets.size() >= 4000) {
            EXPECT_EQ(g.CopyCounts().narrowSums, 0u) << "the table of sums was kept in 32 bits";
        }
        // Shifts across fewer than 16 columns read column sums; wider ones the table.
        const bool fewColumns = std::max(c.width1, c.style == 2 ? c.width1 + c.width2 : 0.0f) * 2 < 15;
        if (g.CopyCounts().narrowSums == 1 && fewColumns) {
            EXPECT_EQ(g.CopyCounts().columnSums, 1u) << "the column sums were not used";
        }
        if (!fewColumns) {
            EXPECT_EQ(g.CopyCounts().columnSums, 0u) << "column sums for shifts across too many columns";
        }
    }
    {
        CVLGraphics g(copies);
        g.SetCombineCopies(false);
        Place(g);
        g.DrawStringCopies(c.text, *font, rect, format, kOutline, offsets);
        EXPECT_EQ(g.CopyCounts().oneByOne, 1u);
    }
    {
        CVLGraphics g(raster);
        Place(g);
        const CVLPointF first = offsets.front();
        g.DrawString(c.text, *font, {rect.x + first.x, rect.y + first.y, rect.width, rect.height}, format,
                     CVLBrush::Solid(0xFFFFFFFF), CVLColourGlyphs::Shape);
    }
    // Where each copy lands relative to the first, in canvas pixels: stretched, then turned.
    const double turn = c.rotation * M_PI / 180.0;
    std::vector<std::pair<int, int>> shifts;
    for (const CVLPointF& o : offsets) {
        const double x = double(o.x - offsets.front().x) * c.aspect;
        const double y = double(o.y - offsets.front().y);
        shifts.emplace_back(int(std::lround(x * std::cos(turn) - y * std::sin(turn))),
                            int(std::lround(x * std::sin(turn) + y * std::cos(turn))));
    }

    const CRawPixels fast(*united);
    const CRawPixels slow(*copies);
    const CRawPixels under(*background);
    const CRawPixels coverage(*raster);
    int fromExact = 0;
    int fromCopies = 0;
    int offRim = 0;
    int rimPixels = 0;
    for (int y = 0; y < c.canvasHeight; ++y)
        for (int x = 0; x < c.canvasWidth; ++x) {
            bool rim = false;
            for (int ch = 0; ch < 4; ++ch) {
                double transparency = 1.0;
                for (const auto& [k, m] : shifts)
                    transparency *= 1.0 - Channel(coverage.At(x - k, y - m), ch) / 255.0;
                rim |= transparency > 0.0 && transparency < 1.0;
                const double s = Channel(Premultiply(kOutline), ch);
                const int exact = int(std::floor(s + (Channel(under.At(x, y), ch) - s) * transparency + 0.5));
                fromExact = std::max(fromExact, std::abs(Channel(fast.At(x, y), ch) - exact));
                const int apart = std::abs(Channel(fast.At(x, y), ch) - Channel(slow.At(x, y), ch));
                fromCopies = std::max(fromCopies, apart);
                if (apart != 0 && !rim && ch == 3)
                    ++offRim;
            }
            rimPixels += rim;
        }
    ASSERT_GT(rimPixels, 0) << "the case draws no antialiased rim";
    const bool narrow = std::max(c.width1, c.style == 2 ? c.width2 : 0.0f) <= 3.0f;
    // Subpixel copies drawn one by one round each channel against its own coverage at every
    // copy and drift further from the exact union than greyscale ones (6 at most in this table).
    const int fromCopiesBound = c.subpixel ? 8 : 3;
    std::cout << c.name << ": largest difference from the exact union " << fromExact
              << ", from the copies drawn one by one " << fromCopies << "\n";
    worstFromExact_ = std::max(worstFromExact_, fromExact);
    (narrow ? worstFromCopiesNarrow_ : worstFromCopiesWide_) =
        std::max(narrow ? worstFromCopiesNarrow_ : worstFromCopiesWide_, fromCopies);
    if (fromExact > 1 || (narrow && fromCopies > fromCopiesBound) || offRim > 0) {
        test::SaveForInspection(*united, "outline-union-" + c.name);
        test::SaveForInspection(*copies, "outline-copies-" + c.name);
    }
    EXPECT_LE(fromExact, 1) << "largest per-channel difference from the exact union";
    if (narrow) {
        EXPECT_LE(fromCopies, fromCopiesBound) << "largest per-channel difference from the copies drawn one by one";
    }
    EXPECT_EQ(offRim, 0) << "pixels off the antialiased rim that differ from the copies drawn one by one";
}

std::vector<UnionCase> Cases()
{
    std::vector<UnionCase> cases;
    for (int style : {1, 2})
        for (float width : {0.5f, 1.0f, 1.75f, 2.5f, 3.0f})
            for (float aspect : {0.5f, 1.0f, 2.0f})
                for (bool subpixel : {false, true}) {
                    std::string name = "Style" + std::to_string(style) + "W" + std::to_string(int(width * 100)) + "A" +
                                       std::to_string(int(aspect * 10)) + (subpixel ? "Subpixel" : "Grey");
                    cases.push_back({name, style, width, 2.5f, aspect, 0.0f, subpixel, false});
                }
    for (float rotation : {90.0f, 180.0f, 270.0f})
        cases.push_back({"Style2W250R" + std::to_string(int(rotation)), 2, 2.5f, 2.5f, 1.0f, rotation, false, false});
    cases.push_back({"Vertical", 2, 2.5f, 2.5f, 1.0f, 90.0f, false, true});
    cases.push_back({"ColourGlyphs", 2, 2.5f, 2.5f, 1.0f, 0.0f, false, false, u"Ag🎉🌈"});
    cases.push_back({"Style1W900", 1, 9.0f, 0.0f, 1.0f, 0.0f, false, false});
    cases.push_back({"Style2W600W600", 2, 6.0f, 6.0f, 1.0f, 0.0f, true, false});
    cases.push_back({"Style1W3300", 1, 33.0f, 0.0f, 1.0f, 0.0f, false, false, u"Ag"});
    cases.push_back({"LongLineInStrips", 1, 1.0f, 0.0f, 1.0f, 0.0f, false, false,
                     u"縁取りの線 Outline Ag 縁取りの線 Outline", 100, 2700, 240});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OutlineUnionTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// A rendering in the default context draws every outline through the union, once per line and
// outline.
TEST(OutlineUnionRenderTest, RenderingsTakeTheUnion)
{
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = 24;
    p.SetStyle(CVLParams::kOutline2);
    p.outlineWidth = p.outline2Width = 2.5f;
    CVLRenderContext context;
    ASSERT_TRUE(Render(context, u"one\ntwo\nthree", p));
    EXPECT_EQ(context.copyCounts.united, 6u);
    EXPECT_EQ(context.copyCounts.narrowSums, 6u);
    EXPECT_EQ(context.copyCounts.columnSums, 6u);
    EXPECT_EQ(context.copyCounts.combined + context.copyCounts.oneByOne, 0u);
}

}  // namespace
}  // namespace vitrelle
