// SPDX-License-Identifier: MIT
// Colour glyphs (emoji) in shadows and outlines show only their shape, in the pass's own fill;
// the glyph fill keeps their colours; lines without them are drawn as before.
#include "bitmap_holder.h"
#include "render.h"
#include "support/failure_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// Glyphs that only the colour font of the test fonts has; together they hold every hue.
constexpr char16_t kEmoji[] = u"🎉🌈🍎";
// A line with no colour glyph (DejaVu Sans has a plain ☺).
constexpr char16_t kPlainText[] = u"縁取り Ag ☺";

constexpr ARGB kRed = 0xffff0000;
constexpr ARGB kBlue = 0xff0000ff;
constexpr ARGB kBlack = 0xff000000;
// An opaque canvas halfway between red and blue.
constexpr ARGB kPurple = 0xff7f0080;

// Every colour the decorations and canvases below can give lies on the line from red to blue
// (gradients, tiles filtered and antialiased edges mix them, and nothing else); emoji colours and
// glyph coverage taken from them do not. Straight colours of faint pixels are too rough to judge
// beyond their lack of green.
bool OffTheRedBlueLine(ARGB c)
{
    if (GreenOf(c) > 1)
        return true;
    return AlphaOf(c) >= 128 && std::abs(int(RedOf(c)) + int(BlueOf(c)) - 255) > 4;
}

enum class Fill { Solid, Gradient, Texture };

// An 8 x 8 tile, red and blue halves.
std::shared_ptr<CBitmapHolder> RedBlueTile()
{
    auto tile = CVLBitmap::Create(8, 8);
    {
        CVLGraphics g(tile);
        g.FillRectangle(CVLBrush::Solid(kRed), {0, 0, 8, 8});
        g.FillRectangle(CVLBrush::Solid(kBlue), {0, 0, 4, 8});
    }
    auto holder = std::make_shared<CBitmapHolder>();
    holder->LoadFromBitmap(*tile);
    return holder;
}

void SetFill(CVLBrushInfo& fill, Fill kind, ARGB solid)
{
    fill.color = solid;
    if (kind == Fill::Gradient) {
        fill.fillType = CVLBrushInfo::kGradient;
        fill.gradientColor1 = kRed;
        fill.gradientColor2 = kBlue;
    } else if (kind == Fill::Texture) {
        fill.SetTexture(u"red-blue.png", RedBlueTile());
    }
}

class ColourGlyphsFixture {
protected:
    // The record the cases start from: 40 pt text, vertical or horizontal, on a transparent or
    // opaque purple canvas (the latter draws subpixel text).
    static void Base(CVLParams& p, bool vertical, bool opaqueCanvas)
    {
        p.fontName = u"IPAGothic";
        p.fontSize = 40;
        p.direction = vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
        p.textFill.color = kBlack;
        p.canvasFill.color = opaqueCanvas ? kPurple : 0;
        p.canvasFill.alphaAllowed = opaqueCanvas ? 0 : 1;
    }

    std::shared_ptr<CVLBitmap> RenderText(CVLRenderContext& context, std::u16string_view text, CVLParams& p,
                                          CVLRenderGeometry* geo = nullptr)
    {
        auto image = Render(context, text, p, geo);
        renders.Keep(image);
        return image;
    }

    test::CFailureImages renders;
};

struct DecorationCase {
    std::string name;
    int style;
    Fill shadowFill;
    bool oneByOne;  // outline copies drawn one by one instead of combined
    bool vertical;
    bool opaqueCanvas;
    float fontSize = 40;
};

void PrintTo(const DecorationCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecorationTest : public ::testing::TestWithParam<DecorationCase>, protected ColourGlyphsFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsFontFamilyInstalled("Noto Color Emoji"))
            << "the colour font is missing: scripts/install-deps installs fonts-noto-color-emoji";
    }
    void TearDown() override { renders.SaveIfFailed(); }
};

// Where the decoration shows beside the glyphs (no glyph pixel of the plain rendering in the 3 x 3
// pixels around), it has only the colours of the decoration's fills and the canvas.
TEST_P(DecorationTest, ShowsTheGlyphsShapeInItsOwnFill)
{
    const DecorationCase& c = GetParam();
    CVLParams plain;
    Base(plain, c.vertical, c.opaqueCanvas);
    plain.fontSize = c.fontSize;
    CVLParams decorated;
    Base(decorated, c.vertical, c.opaqueCanvas);
    decorated.fontSize = c.fontSize;
    decorated.SetStyle(c.style);
    decorated.outlineWidth = 3;
    decorated.outline2Width = 2;
    decorated.outlineColor = kRed;
    decorated.outline2Color = kBlue;
    // Shadows far enough from the glyphs to show beside them.
    decorated.shadowOffsetX = decorated.shadowOffsetY = std::round(c.fontSize * 0.25f);
    decorated.shadow2OffsetX = decorated.shadow2OffsetY = std::round(c.fontSize * 0.5f);
    SetFill(decorated.shadowFill, c.shadowFill, kBlue);
    SetFill(decorated.shadow2Fill, c.shadowFill, kRed);

    CVLRenderContext context;
    context.drawCopiesOneByOne = c.oneByOne;
    CVLRenderGeometry plainGeo;
    CVLRenderGeometry decoratedGeo;
    auto glyphs = RenderText(context, kEmoji, plain, &plainGeo);
    auto image = RenderText(context, kEmoji, decorated, &decoratedGeo);
    ASSERT_TRUE(glyphs && glyphs->IsValid() && image && image->IsValid());
    if (c.style == CVLParams::kOutline || c.style == CVLParams::kOutline2) {
        EXPECT_EQ(c.oneByOne ? context.copyCounts.combined : context.copyCounts.oneByOne, 0u)
            << "the outline copies took the other way";
    }

    // The plain rendering's pixel under an image pixel: the glyphs sit a whole number of pixels
    // apart in the two canvases.
    const int dx = int(decoratedGeo.originX - plainGeo.originX);
    const int dy = int(decoratedGeo.originY - plainGeo.originY);
    const ARGB canvas = c.opaqueCanvas ? kPurple : 0;
    auto nearGlyph = [&](int x, int y) {
        for (int v = y - 1; v <= y + 1; ++v)
            for (int u = x - 1; u <= x + 1; ++u)
                if (glyphs->GetPixel(u - dx, v - dy) != canvas)
                    return true;
        return false;
    };
    int probed = 0;
    int offLine = 0;
    int wrongColour = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            const ARGB pixel = image->GetPixel(x, y);
            if (pixel == canvas || nearGlyph(x, y))
                continue;
            ++probed;
            offLine += OffTheRedBlueLine(pixel);
            // A solid shadow fully over a transparent canvas is exactly its colour.
            if (c.style == CVLParams::kShadow && c.shadowFill == Fill::Solid && !c.opaqueCanvas &&
                AlphaOf(pixel) == 255)
                wrongColour += pixel != kBlue;
        }
    // The decoration reaches well beyond the glyphs: many pixels to judge.
    EXPECT_GT(probed, 1000);
    EXPECT_EQ(offLine, 0) << "pixels off the red-blue line, of " << probed << " beside the glyphs";
    EXPECT_EQ(wrongColour, 0) << "opaque pixels not the shadow colour, of " << probed << " beside the glyphs";

    // And a shadow is the glyphs' whole shape: beside the glyphs, wherever a glyph moved by a
    // shadow's offset is inked through (on a canvas of its own colour, with its neighbours), the
    // shadow is there.
    if (c.style != CVLParams::kShadow && c.style != CVLParams::kShadow2)
        return;
    std::vector<CVLPointF> offsets = {{decorated.shadowOffsetX, decorated.shadowOffsetY}};
    if (c.style == CVLParams::kShadow2)
        offsets.push_back({decorated.shadow2OffsetX, decorated.shadow2OffsetY});
    auto insideGlyph = [&](int x, int y) {
        if (!c.opaqueCanvas)
            return AlphaOf(glyphs->GetPixel(x, y)) == 255;
        for (int v = y - 1; v <= y + 1; ++v)
            for (int u = x - 1; u <= x + 1; ++u)
                if (u < 0 || v < 0 || u >= glyphs->Width() || v >= glyphs->Height() || glyphs->GetPixel(u, v) == canvas)
                    return false;
        return true;
    };
    int shapePixels = 0;
    int missing = 0;
    for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) {
            if (nearGlyph(x, y))
                continue;
            for (const CVLPointF& o : offsets)
                if (insideGlyph(x - dx - int(o.x), y - dy - int(o.y))) {
                    ++shapePixels;
                    missing += image->GetPixel(x, y) == canvas;
                    break;
                }
        }
    EXPECT_GT(shapePixels, 1000);
    EXPECT_EQ(missing, 0) << "pixels of the shadow missing, of " << shapePixels << " under the shifted glyphs";
}

std::vector<DecorationCase> DecorationCases()
{
    std::vector<DecorationCase> cases;
    for (Fill fill : {Fill::Solid, Fill::Gradient, Fill::Texture}) {
        const std::string fillName = fill == Fill::Solid ? "Solid" : fill == Fill::Gradient ? "Gradient" : "Texture";
        cases.push_back({"Shadow" + fillName, CVLParams::kShadow, fill, false, false, false});
        cases.push_back({"TwoShadows" + fillName, CVLParams::kShadow2, fill, false, false, false});
    }
    cases.push_back({"ShadowOnOpaqueCanvas", CVLParams::kShadow, Fill::Solid, false, false, true});
    cases.push_back({"ShadowVertical", CVLParams::kShadow, Fill::Solid, false, true, false});
    // Lines whose masks are so large that they keep alpha only.
    cases.push_back({"HugeShadow", CVLParams::kShadow, Fill::Solid, false, false, false, 500});
    cases.push_back({"HugeTwoShadowsVertical", CVLParams::kShadow2, Fill::Texture, false, true, false, 500});
    for (int style : {int(CVLParams::kOutline), int(CVLParams::kOutline2)})
        for (bool oneByOne : {false, true}) {
            const std::string name = std::string(style == CVLParams::kOutline ? "Outline" : "TwoOutlines") +
                                     (oneByOne ? "OneByOne" : "Combined");
            cases.push_back({name, style, Fill::Solid, oneByOne, false, false});
            cases.push_back({name + "OnOpaqueCanvas", style, Fill::Solid, oneByOne, false, true});
            cases.push_back({name + "Vertical", style, Fill::Solid, oneByOne, true, false});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DecorationTest, ::testing::ValuesIn(DecorationCases()),
                         [](const auto& info) { return info.param.name; });

struct FillCase {
    std::string name;
    int style;
    Fill textFill;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphFillTest : public ::testing::TestWithParam<FillCase>, protected ColourGlyphsFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsFontFamilyInstalled("Noto Color Emoji"))
            << "the colour font is missing: scripts/install-deps installs fonts-noto-color-emoji";
    }
    void TearDown() override { renders.SaveIfFailed(); }
};

// Hues in sixths of the circle, starting at red; -1 for pixels too grey or too faint to judge.
int HueSixth(ARGB c)
{
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const int hi = std::max({r, g, b});
    const int lo = std::min({r, g, b});
    if (AlphaOf(c) < 255 || hi - lo < 96)
        return -1;
    float h = 0;
    if (hi == r)
        h = float(g - b) / float(hi - lo);
    else if (hi == g)
        h = 2 + float(b - r) / float(hi - lo);
    else
        h = 4 + float(r - g) / float(hi - lo);
    const int sixth = int(std::floor(h + 0.5f));
    return (sixth % 6 + 6) % 6;
}

// The glyph fill draws colour glyphs in their own colours, whatever the fill and whatever
// decoration lies under them: yellow and green (which neither fills nor decorations have) and
// several other hues show.
TEST_P(GlyphFillTest, KeepsTheColourGlyphsOwnColours)
{
    const FillCase& c = GetParam();
    CVLParams p;
    Base(p, false, false);
    p.SetStyle(c.style);
    SetFill(p.textFill, c.textFill, kBlack);
    p.outlineWidth = p.outline2Width = 2;
    p.outlineColor = kRed;
    p.outline2Color = kBlue;
    p.shadowFill.color = kBlue;
    p.shadowOffsetX = p.shadowOffsetY = 4;
    CVLRenderContext context;
    auto image = RenderText(context, kEmoji, p);
    ASSERT_TRUE(image && image->IsValid());
    std::array<int, 6> counts{};
    for (const ARGB pixel : image->StraightPixels())
        if (const int sixth = HueSixth(pixel); sixth >= 0)
            ++counts[std::size_t(sixth)];
    constexpr int kEnough = 20;
    EXPECT_GE(counts[1], kEnough) << "yellow pixels";
    EXPECT_GE(counts[2], kEnough) << "green pixels";
    EXPECT_GE(std::count_if(counts.begin(), counts.end(), [](int n) { return n >= kEnough; }), 4)
        << "hues with at least " << kEnough << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Table, GlyphFillTest,
                         ::testing::Values(FillCase{"Solid", CVLParams::kPlain, Fill::Solid},
                                           FillCase{"Gradient", CVLParams::kPlain, Fill::Gradient},
                                           FillCase{"Texture", CVLParams::kPlain, Fill::Texture},
                                           FillCase{"OverAShadow", CVLParams::kShadow, Fill::Solid},
                                           FillCase{"OverTwoOutlines", CVLParams::kOutline2, Fill::Solid}),
                         [](const auto& info) { return info.param.name; });

struct RouteCase {
    std::string name;
    std::u16string text;
    int style;
    bool oneByOne;
    std::uint64_t shapeMasks;  // lines drawn through the mask of their shape
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShapeRouteTest : public ::testing::TestWithParam<RouteCase>, protected ColourGlyphsFixture {
protected:
    void TearDown() override { renders.SaveIfFailed(); }
};

// Only lines with colour glyphs take the slower way through a mask; every other line is drawn
// directly, as it always was. The glyph fill never needs the mask.
TEST_P(ShapeRouteTest, OnlyLinesWithColourGlyphsGoThroughTheirShape)
{
    const RouteCase& c = GetParam();
    CVLParams p;
    Base(p, false, false);
    p.SetStyle(c.style);
    p.outlineWidth = p.outline2Width = 2;
    p.outlineColor = kRed;
    p.outline2Color = kBlue;
    p.shadowOffsetX = p.shadowOffsetY = 4;
    p.shadow2OffsetX = p.shadow2OffsetY = 8;
    CVLRenderContext context;
    context.drawCopiesOneByOne = c.oneByOne;
    auto image = RenderText(context, c.text, p);
    ASSERT_TRUE(image && image->IsValid());
    EXPECT_EQ(context.shapeMasks, c.shapeMasks);
}

std::vector<RouteCase> RouteCases()
{
    // The line with colour glyphs, once per decoration pass: once for combined outline copies,
    // once per copy drawn one by one.
    const std::uint64_t outline1 = OutlineOffsets(2, 1).size();
    const std::uint64_t outline2 = Outline2Offsets(2, 2, 1).size();
    struct Style {
        const char* name;
        std::uint64_t combined;
        std::uint64_t oneByOne;
    };
    const std::array<Style, 5> styles = {Style{"Plain", 0, 0}, Style{"Outline", 1, outline1},
                                         Style{"TwoOutlines", 2, outline1 + outline2}, Style{"Shadow", 1, 1},
                                         Style{"TwoShadows", 2, 2}};
    std::vector<RouteCase> cases;
    for (int style = 0; style < 5; ++style)
        for (bool oneByOne : {false, true}) {
            const Style& s = styles[std::size_t(style)];
            const std::string name = std::string(s.name) + (oneByOne ? "OneByOne" : "");
            cases.push_back({"PlainText" + name, kPlainText, style, oneByOne, 0});
            // The plain line beside the one with colour glyphs is drawn directly.
            cases.push_back({"MixedText" + name, std::u16string(kPlainText) + u"\nAg" + kEmoji, style, oneByOne,
                             oneByOne ? s.oneByOne : s.combined});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, ShapeRouteTest, ::testing::ValuesIn(RouteCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vitrelle
