// SPDX-License-Identifier: MIT
// The outline copies combined with the exact steps of drawing them one by one, against drawing
// every copy one by one.
#include "render.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vitrelle {
namespace {

// The way a rendering drew its outline copies, from the counts of its context.
enum class CopyPath { Combined, OneByOne, Mixed, NoCopies };

const char* NameOf(CopyPath path)
{
    switch (path) {
        case CopyPath::Combined:
            return "combined";
        case CopyPath::OneByOne:
            return "one by one";
        case CopyPath::Mixed:
            return "partly combined, partly one by one";
        case CopyPath::NoCopies:
            return "no copies";
    }
    return "?";
}

CopyPath PathOf(const CVLCopyCounts& counts)
{
    if (counts.combined > 0)
        return counts.oneByOne > 0 ? CopyPath::Mixed : CopyPath::Combined;
    return counts.oneByOne > 0 ? CopyPath::OneByOne : CopyPath::NoCopies;
}

struct OutlineCase {
    std::string name;
    // What the combining rendering must do: combine, or fall back where combining cannot give
    // the same picture (turns other than quarter turns, translucent colours).
    CopyPath path;
    int style;
    float width1;
    float width2;
    float aspect;
    float rotation;
    bool vertical;
    ARGB outline1;
    ARGB outline2;
    bool translucent;  // the outline colours' alpha counts
    ARGB canvas;
    std::u16string text = u"縁取り Ag\n二行目 xyz";
};

void PrintTo(const OutlineCase& c, std::ostream* os)
{
    *os << c.name;
}

int MaxChannelDifference(const CVLBitmap& a, const CVLBitmap& b)
{
    const auto pa = a.StraightPixels();
    const auto pb = b.StraightPixels();
    int worst = 0;
    for (std::size_t i = 0; i < pa.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((pa[i] >> shift) & 0xFF) - int((pb[i] >> shift) & 0xFF)));
    return worst;
}

class OutlineCopiesTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineCopiesTest, CombinedCopiesMatchCopiesDrawnOneByOne)
{
    const OutlineCase& c = GetParam();
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.fontSize = 28;
    p.SetStyle(c.style);
    p.outlineWidth = c.width1;
    p.outline2Width = c.width2;
    p.aspect = c.aspect;
    p.rotation = c.rotation;
    p.direction = c.vertical ? CVLParams::kVertical : CVLParams::kHorizontal;
    p.outlineColor = c.outline1;
    p.outline2Color = c.outline2;
    p.outlineAlphaAllowed = p.outline2AlphaAllowed = c.translucent ? 1 : 0;
    p.textFill.color = 0xFF2040C0;
    p.canvasFill.color = c.canvas;

    CVLRenderContext combined;
    combined.exactCopySteps = true;
    CVLRenderContext reference;
    reference.drawCopiesOneByOne = true;
    const auto fast = Render(combined, c.text, p);
    const auto slow = Render(reference, c.text, p);
    ASSERT_TRUE(fast && slow);
    // A case meant for the combined path that fell back would compare the reference with itself.
    EXPECT_STREQ(NameOf(PathOf(combined.copyCounts)), NameOf(c.path)) << "how the outline copies were drawn";
    // The reference draws the same calls, each copy by copy.
    EXPECT_EQ(reference.copyCounts.combined, 0u);
    EXPECT_EQ(combined.copyCounts.united + reference.copyCounts.united, 0u);
    EXPECT_EQ(reference.copyCounts.oneByOne, combined.copyCounts.combined + combined.copyCounts.oneByOne);
    ASSERT_EQ(fast->Width(), slow->Width());
    ASSERT_EQ(fast->Height(), slow->Height());
    const int difference = MaxChannelDifference(*fast, *slow);
    if (difference > 1) {
        test::SaveForInspection(*fast, "outline-combined-" + c.name);
        test::SaveForInspection(*slow, "outline-reference-" + c.name);
    }
    EXPECT_LE(difference, 1) << "largest per-channel difference";
}

std::vector<OutlineCase> Cases()
{
    std::vector<OutlineCase> cases;
    for (int style : {1, 2})
        for (float width : {0.5f, 1.0f, 1.75f, 2.5f, -1.0f})
            for (float aspect : {0.5f, 1.0f, 2.0f})
                for (float rotation : {0.0f, 30.0f, 90.0f}) {
                    const bool vertical = rotation == 90.0f && aspect == 1.0f;
                    std::string name = "Style" + std::to_string(style) + "W" + std::to_string(int(width * 100)) + "A" +
                                       std::to_string(int(aspect * 10)) + "R" + std::to_string(int(rotation)) +
                                       (vertical ? "Vertical" : "");
                    for (char& ch : name)
                        if (ch == '-')
                            ch = 'M';
                    // A negative width leaves the single outline without copies; a turn other
                    // than a quarter turn puts the copies off the pixel grid.
                    const CopyPath path = style == 1 && width < 0.0f ? CopyPath::NoCopies
                                          : rotation == 30.0f        ? CopyPath::OneByOne
                                                                     : CopyPath::Combined;
                    cases.push_back(
                        {name, path, style, width, 1.5f, aspect, rotation, vertical, 0xFFFFFFFF, 0xFF000000, false, 0});
                }
    cases.push_back(
        {"TranslucentOutlines", CopyPath::OneByOne, 2, 2.0f, 2.0f, 1.0f, 0.0f, false, 0x80FF0000, 0x4000FF00, true, 0});
    cases.push_back({"TranslucentOverCanvas", CopyPath::OneByOne, 1, 2.5f, 1.0f, 1.0f, 0.0f, false, 0x60FFFFFF,
                     0xFF000000, true, 0x80808080});
    // An opaque first outline combines, the translucent second one is drawn copy by copy.
    cases.push_back({"TranslucentSecondOutline", CopyPath::Mixed, 2, 1.5f, 2.0f, 1.0f, 0.0f, false, 0xFFFFFFFF,
                     0x8000FF00, true, 0});
    cases.push_back({"OpaqueCanvasSubpixelText", CopyPath::Combined, 2, 1.5f, 1.0f, 1.0f, 0.0f, false, 0xFFFFFFFF,
                     0xFF000000, false, 0xFF336699});
    cases.push_back(
        {"WideOutline", CopyPath::Combined, 1, 9.0f, 1.0f, 1.0f, 0.0f, true, 0xFFFF8000, 0xFF000000, false, 0});
    // Copies listed against the axes (half and three-quarter turns) and columns of copies taller
    // than a 64-bit word.
    for (float rotation : {180.0f, 270.0f})
        for (float aspect : {1.0f, 2.0f})
            cases.push_back({"Style2W250A" + std::to_string(int(aspect * 10)) + "R" + std::to_string(int(rotation)),
                             CopyPath::Combined, 2, 2.5f, 1.5f, aspect, rotation, false, 0xFFFFFFFF, 0xFF000000, false,
                             0});
    cases.push_back({"OutlineWiderThanAWord", CopyPath::Combined, 1, 33.0f, 1.0f, 1.0f, 0.0f, false, 0xFF00A0FF,
                     0xFF000000, false, 0});
    // Colour glyphs (emoji) outlined by their shape alone, beside ordinary glyphs.
    const std::u16string emoji = u"Ag🎉🌈\n縁🍎";
    cases.push_back({"ColourGlyphs", CopyPath::Combined, 2, 2.5f, 1.5f, 1.0f, 0.0f, false, 0xFFFFFFFF, 0xFF000000,
                     false, 0, emoji});
    cases.push_back({"ColourGlyphsStretchedVertical", CopyPath::Combined, 2, 1.5f, 2.0f, 2.0f, 90.0f, true, 0xFF40FF40,
                     0xFF800000, false, 0, emoji});
    cases.push_back({"ColourGlyphsOpaqueCanvas", CopyPath::Combined, 1, 2.0f, 1.0f, 1.0f, 0.0f, false, 0xFFFFFFFF,
                     0xFF000000, false, 0xFF336699, emoji});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OutlineCopiesTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vitrelle
