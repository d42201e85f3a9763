// SPDX-License-Identifier: MIT
// Lines laid out once are kept in the render context between renderings; what is drawn must be
// what a fresh context draws, whatever was rendered before.
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

struct CRenderStep {
    std::string name;
    std::u16string text;
    ARGB canvas;  // opaque canvases draw with subpixel coverage, translucent ones in grey
    int quality;
    int direction;
    int alignment;
    bool bold;
    float size;
    std::int32_t wrapWidth = 0;
    bool markup = false;
};

void ApplyStep(CVLParams& p, const CRenderStep& step)
{
    p.fontName = u"IPAGothic";
    p.fontSize = step.size;
    p.SetStyle(4);  // two shadows and the fill: every line drawn three times
    p.canvasFill.color = step.canvas;
    p.quality = step.quality;
    p.direction = step.direction;
    p.alignment = step.alignment;
    p.bold = step.bold ? 1 : 0;
    p.extra.wrapWidth = step.wrapWidth;
    p.extra.markup = step.markup ? 1 : 0;
}

bool SamePixels(const CVLBitmap& a, const CVLBitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.StraightPixels() == b.StraightPixels();
}

// Renders `step` with the shared context and with a fresh one: the pictures must be the same.
void ExpectAsFromAFreshContext(CVLRenderContext& shared, const CRenderStep& step)
{
    CVLParams p;
    CVLParams q;
    ApplyStep(p, step);
    ApplyStep(q, step);
    CVLRenderContext fresh;
    const auto again = Render(shared, step.text, p);
    const auto reference = Render(fresh, step.text, q);
    ASSERT_TRUE(again && reference);
    EXPECT_TRUE(SamePixels(*again, *reference));
}

// One context renders the steps in order, as the editor does at every edit; each picture must be
// the one a context that never rendered anything makes.
TEST(LayoutCacheTest, ASharedContextDrawsWhatAFreshOneDraws)
{
    const std::vector<CRenderStep> steps = {
        {"first", u"縁取り Ag\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24},
        {"same text on an opaque canvas", u"縁取り Ag\n二行目", 0xFFFFFFFF, 0, CVLParams::kHorizontal, 0, false, 24},
        {"unhinted", u"縁取り Ag\n二行目", 0, 1, CVLParams::kHorizontal, 0, false, 24},
        {"one line edited", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24},
        {"vertical", u"縁取り Agx\n二行目", 0, 0, CVLParams::kVertical, 0, false, 24},
        {"centred", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 1, false, 24},
        {"bold", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 1, true, 24},
        {"larger", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 1, true, 30},
        {"back to the first", u"縁取り Ag\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24},
        {"wrapped", u"縁取り Ag\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24, 60},
        {"wrapped line edited", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24, 60},
        {"wrapped narrower", u"縁取り Agx\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24, 40},
        {"the tags as text", u"<b>縁</b>取り\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24},
        {"marked up", u"<b>縁</b>取り\n二行目", 0, 0, CVLParams::kHorizontal, 0, false, 24, 0, true},
        {"marked up and wrapped", u"<b>縁</b>取り\n二行目", 0, 0, CVLParams::kVertical, 0, false, 24, 60, true},
        {"wrapped, the tags as text", u"<b>縁</b>取り\n二行目", 0, 0, CVLParams::kVertical, 0, false, 24, 60},
    };
    CVLRenderContext shared;
    for (const CRenderStep& step : steps) {
        SCOPED_TRACE(step.name);
        ExpectAsFromAFreshContext(shared, step);
    }
}

// The hint a line is drawn with reaches its glyphs even when the line was laid out for another
// one: hinted and unhinted grey edges differ, and an opaque canvas gets subpixel colour fringes.
TEST(LayoutCacheTest, EachHintDrawsItsOwnGlyphs)
{
    const std::u16string text = u"縁取り Agx";
    CVLRenderContext shared;
    std::vector<std::shared_ptr<CVLBitmap>> images;
    for (const auto& [canvas, quality] : {std::pair<ARGB, int>{0, 0}, {0, 1}, {0xFFFFFFFF, 0}}) {
        CVLParams p;
        ApplyStep(p, {"", text, canvas, quality, CVLParams::kHorizontal, 0, false, 24});
        p.SetStyle(0);
        p.textFill.color = 0xFF000000;
        images.push_back(Render(shared, text, p));
        ASSERT_TRUE(images.back());
    }
    EXPECT_FALSE(SamePixels(*images[0], *images[1])) << "hinted and unhinted grey edges";
    const auto pixels = images[2]->StraightPixels();
    const bool fringed = std::any_of(pixels.begin(), pixels.end(), [](ARGB c) {
        return ((c >> 16) & 0xFF) != ((c >> 8) & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF);
    });
    EXPECT_TRUE(fringed) << "subpixel edges on the opaque canvas";
}

// More lines than the cache keeps: the oldest go, and a line rendered long ago is laid out again.
TEST(LayoutCacheTest, LinesBeyondItsCapacityAreLaidOutAgain)
{
    std::u16string many;
    for (std::size_t i = 0; i < CLayoutCache::kCapacity + 40; ++i)
        many += u"行 " + std::u16string(1, char16_t(u'0' + i % 10)) + std::u16string(i / 10 + 1, u'x') + u"\n";
    const CRenderStep first{"first", u"縁取り Ag", 0, 0, CVLParams::kHorizontal, 0, false, 24};
    CVLRenderContext shared;
    CVLParams p;
    ApplyStep(p, first);
    ASSERT_TRUE(Render(shared, first.text, p));
    ASSERT_TRUE(Render(shared, many, p));
    EXPECT_LE(shared.Layouts()->Size(), CLayoutCache::kCapacity);
    ExpectAsFromAFreshContext(shared, first);
}

}  // namespace
}  // namespace vitrelle
