// SPDX-License-Identifier: MIT
#include "render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace vitrelle {
namespace {

// Glyphs whose ink reaches past Pango's logical box (italics, the hook of "j", stacked marks)
// keep all of it on the canvas; where the logical box covers the ink the canvas is sized from
// the box alone.
struct InkCase {
    const char* name;
    const char16_t* text;
    const char16_t* font;
    bool italic;
    bool vertical;
    int style;
    int align;
    float rotation;
};

std::ostream& operator<<(std::ostream& out, const InkCase& c)
{
    return out << c.name;
}

class InkTest : public ::testing::TestWithParam<InkCase> {
protected:
    static void Setup(CVLParams& p, const InkCase& c, int margin)
    {
        p.fontName = c.font;
        p.fontSize = 48;
        p.italic = c.italic;
        p.direction = c.vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
        p.SetStyle(c.style);
        p.outlineWidth = 3;
        p.alignment = c.align;
        p.rotation = c.rotation;
        p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = margin;
    }

    static std::uint64_t TotalAlpha(const CVLBitmap& image)
    {
        std::uint64_t sum = 0;
        for (ARGB px : image.StraightPixels())
            sum += AlphaOf(px);
        return sum;
    }

    // The alpha found on the outermost ring of pixels.
    static std::uint64_t BorderAlpha(const CVLBitmap& image)
    {
        const auto px = image.StraightPixels();
        const int w = image.Width(), h = image.Height();
        std::uint64_t sum = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    sum += AlphaOf(px[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
        return sum;
    }

    CVLRenderContext context;
};

TEST_P(InkTest, NoInkIsCutOffAtTheCanvasEdge)
{
    const InkCase& c = GetParam();
    // One pixel of margin must stay empty; forty pixels of margin show all the ink there is.
    CVLParams tight;
    CVLParams roomy;
    Setup(tight, c, 1);
    Setup(roomy, c, 40);
    const auto image = Render(context, c.text, tight);
    const auto reference = Render(context, c.text, roomy);
    ASSERT_TRUE(image && image->IsValid() && reference && reference->IsValid());
    EXPECT_EQ(BorderAlpha(*image), 0u);
    EXPECT_EQ(TotalAlpha(*image), TotalAlpha(*reference));
}

INSTANTIATE_TEST_SUITE_P(
    OverhangingInk, InkTest,
    ::testing::Values(InkCase{"SerifItalic", u"fjord Wolf", u"DejaVu Serif", true, false, 0, 0, 0},
                      InkCase{"SerifItalicRightAligned", u"f\nfjord Wolf", u"DejaVu Serif", true, false, 0, 2, 0},
                      InkCase{"SerifItalicOutlined", u"fjord Wolf", u"DejaVu Serif", true, false, 1, 0, 0},
                      InkCase{"SerifItalicTurned", u"fjord Wolf", u"DejaVu Serif", true, false, 0, 0, 30},
                      InkCase{"HookOfJ", u"j", u"DejaVu Sans", false, false, 0, 0, 0},
                      InkCase{"StackedMarks", u"A\u0301\u0301\u0301\u0301 e\u0308\u0302\u0301", u"DejaVu Sans", false,
                              false, 0, 0, 0},
                      InkCase{"JapaneseItalic", u"ゴシック体", u"IPAGothic", true, false, 0, 0, 0},
                      InkCase{"VerticalItalic", u"縦書き fjord\n縦", u"IPAGothic", true, true, 0, 0, 0},
                      InkCase{"VerticalMarks", u"A\u0301\u0301\u0301\u0301", u"DejaVu Sans", false, true, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the logical box covers the ink, the canvas is the box plus margins and decorations, as
// it has always been.
TEST(InkBoundsTest, OrdinaryTextKeepsTheLogicalCanvas)
{
    const InkCase cases[] = {
        {"Latin", u"Hello, World", u"DejaVu Sans", false, false, 0, 0, 0},
        {"Lines", u"short\nthe longest line", u"DejaVu Sans", false, false, 0, 1, 0},
        {"Outlined", u"Outline", u"DejaVu Sans", false, false, 2, 0, 0},
        {"Japanese", u"こんにちは、世界。", u"IPAGothic", false, false, 0, 0, 0},
        {"Vertical", u"縦書き\nテキスト", u"IPAGothic", false, true, 0, 0, 0},
        {"Turned", u"Rotate me", u"DejaVu Sans", false, false, 3, 0, 45},
    };
    CVLRenderContext context;
    for (const InkCase& c : cases) {
        CVLParams p;
        p.fontName = c.font;
        p.direction = c.vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
        p.SetStyle(c.style);
        p.alignment = c.align;
        p.rotation = c.rotation;
        CVLRenderGeometry geo;
        const auto image = Render(context, c.text, p, &geo);
        ASSERT_TRUE(image && image->IsValid()) << c.name;
        EXPECT_EQ(geo.inkOverhang.left, 0) << c.name;
        EXPECT_EQ(geo.inkOverhang.top, 0) << c.name;
        EXPECT_EQ(geo.inkOverhang.right, 0) << c.name;
        EXPECT_EQ(geo.inkOverhang.bottom, 0) << c.name;
    }
}

}  // namespace
}  // namespace vitrelle
