// SPDX-License-Identifier: MIT
#include "render.h"
#include "support/golden.h"
#include "support/ink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {
namespace {

// One record and text whose geometry the golden file keeps. The record starts as a default one
// in the case's writing direction; `setup` changes what the case is about.
struct GeometryCase {
    const char* name;
    CVLParams::Direction direction;
    std::u16string_view text;
    void (*setup)(CVLParams&);
};

void Keep(CVLParams&) {}

template <int N>
void Style(CVLParams& p)
{
    p.SetStyle(N);
}

template <int N>
void Spacing(CVLParams& p)
{
    p.lineSpacing = float(N);
}

template <int N>
void Align(CVLParams& p)
{
    p.alignment = N;
}

template <int N>
void Rotate(CVLParams& p)
{
    p.rotation = float(N);
}

void Ipa(CVLParams& p)
{
    p.fontName = u"IPAGothic";
}

void DejaVu(CVLParams& p)
{
    p.fontName = u"DejaVu Sans";
}

// The stretched record of the aspect cases: an outline and margins that must not stretch.
void Stretched(CVLParams& p, float aspect)
{
    p.SetStyle(CVLParams::kOutline);
    p.outlineWidth = 2;
    p.marginLeft = 3;
    p.marginRight = 4;
    p.aspect = aspect;
}

void Margins(CVLParams& p)
{
    p.marginLeft = 10;
    p.marginTop = 20;
    p.marginRight = 30;
    p.marginBottom = 40;
}

constexpr auto H = CVLParams::kHorizontal;
constexpr auto V = CVLParams::kVertical;

const GeometryCase kCases[] = {
    // Fonts: the default family (not installed: DejaVu Sans with IPAGothic for CJK) and the two
    // the tests pin.
    {"h default hello", H, u"Hello, 世界", Keep},
    {"h default three lines", H, u"short\nthe longest line\nmid", Keep},
    {"h DejaVu Sans three lines", H, u"short\nthe longest line\nmid", DejaVu},
    {"h IPAGothic hello", H, u"Hello, 世界", Ipa},
    {"h DejaVu Serif", H, u"Serif Ag", [](CVLParams& p) { p.fontName = u"DejaVu Serif"; }},
    {"h DejaVu Sans Mono", H, u"mono 0123", [](CVLParams& p) { p.fontName = u"DejaVu Sans Mono"; }},
    {"h size 12", H, u"Size",
     [](CVLParams& p) {
         p.fontName = u"DejaVu Sans";
         p.fontSize = 12;
     }},
    {"h size 72", H, u"Size",
     [](CVLParams& p) {
         p.fontName = u"DejaVu Sans";
         p.fontSize = 72;
     }},
    {"h bold", H, u"Bold", [](CVLParams& p) { p.bold = 1; }},
    // Ink outside the logical box: the italic f and j reach past it.
    {"h italic overhang", H, u"fjord",
     [](CVLParams& p) {
         DejaVu(p);
         p.italic = 1;
     }},
    {"h italic overhang aspect 2", H, u"fjord",
     [](CVLParams& p) {
         DejaVu(p);
         p.italic = 1;
         p.aspect = 2;
     }},
    {"h underline strikeout", H, u"Lines", [](CVLParams& p) { p.underline = p.strikeout = 1; }},
    {"h quality sharp", H, u"Sharp", [](CVLParams& p) { p.quality = 0; }},
    // Line pitch: the spacing scales the tallest line; none or less stacks the lines.
    {"h spacing 100", H, u"Ag\nAg\nAg", Spacing<100>},
    {"h spacing 250", H, u"Ag\nAg\nAg", Spacing<250>},
    {"h spacing 50", H, u"Ag\nAg\nAg", Spacing<50>},
    {"h spacing 0", H, u"Ag\nAg\nAg", Spacing<0>},
    {"h spacing -40", H, u"Ag\nAg\nAg", Spacing<-40>},
    {"h align near", H, u"a\nlonger line\nmid", Align<0>},
    {"h align centre", H, u"a\nlonger line\nmid", Align<1>},
    {"h align far", H, u"a\nlonger line\nmid", Align<2>},
    // Decorations grow the canvas by their extents.
    {"h plain", H, u"Decor", Style<CVLParams::kPlain>},
    {"h outline 1", H, u"Decor", Style<CVLParams::kOutline>},
    {"h outline 2.5", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(CVLParams::kOutline);
         p.outlineWidth = 2.5f;
     }},
    {"h outline -1.5", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(CVLParams::kOutline);
         p.outlineWidth = -1.5f;
     }},
    {"h two outlines", H, u"Decor", Style<CVLParams::kOutline2>},
    {"h two outlines 3 and 2", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(CVLParams::kOutline2);
         p.outlineWidth = 3;
         p.outline2Width = 2;
     }},
    {"h shadow", H, u"Decor", Style<CVLParams::kShadow>},
    {"h shadow left", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(CVLParams::kShadow);
         p.shadowOffsetX = -2;
         p.shadowOffsetY = 0;
     }},
    {"h two shadows", H, u"Decor", Style<CVLParams::kShadow2>},
    {"h two shadows 3 and 5", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(CVLParams::kShadow2);
         p.shadowOffsetX = p.shadowOffsetY = 3;
         p.shadow2OffsetX = p.shadow2OffsetY = 5;
     }},
    {"h unknown style", H, u"Decor",
     [](CVLParams& p) {
         p.SetStyle(7);
         p.outlineWidth = 9;
     }},
    // Stretching widens the block but neither the margins nor the decorations.
    {"h aspect 1 outline margins", H, u"Stretch", [](CVLParams& p) { Stretched(p, 1); }},
    {"h aspect 2 outline margins", H, u"Stretch", [](CVLParams& p) { Stretched(p, 2); }},
    {"h aspect 0.5 outline margins", H, u"Stretch", [](CVLParams& p) { Stretched(p, 0.5f); }},
    {"h margins", H, u"Margins", Margins},
    {"h rotation 30", H, u"Tilted text", Rotate<30>},
    {"h rotation 90", H, u"Rotate me\nplease", Rotate<90>},
    {"h rotation 180", H, u"Rotate me\nplease", Rotate<180>},
    {"h rotation 270", H, u"Rotate me\nplease", Rotate<270>},
    {"h rotation -45 outline", H, u"Tilted",
     [](CVLParams& p) {
         p.rotation = -45;
         p.SetStyle(CVLParams::kOutline);
     }},
    {"h rotation 90 margins", H, u"Turned",
     [](CVLParams& p) {
         Margins(p);
         p.rotation = 90;
     }},
    {"h empty text", H, u"", Keep},
    {"h lone line break", H, u"\n", Keep},
    {"h lone line break outlined", H, u"\n", Style<CVLParams::kOutline>},
    {"h blank line between", H, u"top\n\nbottom", DejaVu},
    // Vertical writing: columns from right to left, the block as long as the longest column.
    {"v IPAGothic columns", V, u"一\n二三", Ipa},
    {"v default mixed", V, u"縦書き Latin\nあ", Keep},
    {"v DejaVu Sans sideways", V, u"Latin\nText", DejaVu},
    {"v IPAGothic punctuation", V, u"「あ、い。」ー", Ipa},
    {"v italic", V, u"fjord\n縦", [](CVLParams& p) { p.italic = 1; }},
    {"v spacing 200", V, u"縦\n書",
     [](CVLParams& p) {
         Ipa(p);
         p.lineSpacing = 200;
     }},
    {"v spacing 50", V, u"縦\n書",
     [](CVLParams& p) {
         Ipa(p);
         p.lineSpacing = 50;
     }},
    {"v spacing 0", V, u"縦\n書",
     [](CVLParams& p) {
         Ipa(p);
         p.lineSpacing = 0;
     }},
    {"v align near", V, u"あ\nいうえお",
     [](CVLParams& p) {
         Ipa(p);
         p.alignment = 0;
     }},
    {"v align centre", V, u"あ\nいうえお",
     [](CVLParams& p) {
         Ipa(p);
         p.alignment = 1;
     }},
    {"v align far", V, u"あ\nいうえお",
     [](CVLParams& p) {
         Ipa(p);
         p.alignment = 2;
     }},
    {"v outline", V, u"縦書き\nあ", Style<CVLParams::kOutline>},
    {"v two outlines", V, u"縦書き\nあ", Style<CVLParams::kOutline2>},
    {"v shadow", V, u"縦書き\nあ", Style<CVLParams::kShadow>},
    {"v two shadows", V, u"縦書き\nあ", Style<CVLParams::kShadow2>},
    {"v aspect 2 outline margins", V, u"縦書き\nあ", [](CVLParams& p) { Stretched(p, 2); }},
    {"v margins", V, u"縦書き\nあ", Margins},
    {"v rotation 90", V, u"縦書き\nあ", Rotate<90>},
    {"v rotation 30", V, u"縦書き\nあ", Rotate<30>},
    {"v size 72", V, u"縦\nあい",
     [](CVLParams& p) {
         Ipa(p);
         p.fontSize = 72;
     }},
};

// Fixed precision, and no negative zero: the text must not depend on how a build rounds.
std::string Num(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v == 0 ? 0.0 : double(v));
    return buffer;
}

std::string Sides(const DecorationExtents& e)
{
    return Num(e.left) + "," + Num(e.top) + "," + Num(e.right) + "," + Num(e.bottom);
}

// The runs of inked rows (or columns) across the canvas, each with the span its ink covers the
// other way: shows where every line or column went and in which order.
std::string InkRuns(const CVLBitmap& image, bool rows)
{
    const int across = rows ? image.Height() : image.Width();
    const int along = rows ? image.Width() : image.Height();
    const std::vector<ARGB> pixels = image.StraightPixels();
    auto inked = [&](int a, int b) {
        const int x = rows ? b : a, y = rows ? a : b;
        return AlphaOf(pixels[std::size_t(y) * std::size_t(image.Width()) + std::size_t(x)]) > 0;
    };
    std::ostringstream out;
    out << (rows ? "rows" : "columns");
    int start = -1, low = along, high = -1;
    for (int a = 0; a <= across; ++a) {
        int first = along, last = -1;
        for (int b = 0; a < across && b < along; ++b)
            if (inked(a, b)) {
                first = std::min(first, b);
                last = b;
            }
        if (last >= 0) {
            if (start < 0)
                start = a;
            low = std::min(low, first);
            high = std::max(high, last);
        } else if (start >= 0) {
            out << ' ' << start << '-' << a - 1 << ':' << low << '-' << high;
            start = -1;
            low = along;
            high = -1;
        }
    }
    return out.str();
}

// One line of the golden file: the case's geometry, then where its ink went.
std::string Describe(CVLRenderContext& context, const GeometryCase& c)
{
    CVLParams p;
    p.direction = c.direction;
    c.setup(p);
    CVLRenderGeometry geo;
    const auto image = Render(context, c.text, p, &geo);
    std::string line = std::string(c.name) + ":";
    if (!image)
        return line + " no image";
    if (!image->IsValid())
        return line + " failed bitmap " + std::to_string(geo.width) + "x" + std::to_string(geo.height);
    EXPECT_EQ(image->Width(), geo.width) << c.name;
    EXPECT_EQ(image->Height(), geo.height) << c.name;
    line += " canvas " + std::to_string(geo.width) + "x" + std::to_string(geo.height);
    line += " max " + Num(geo.maxW) + "x" + Num(geo.maxH) + " step " + Num(geo.step);
    line += " block " + Num(geo.W) + "x" + Num(geo.H);
    if (c.direction == V)
        line += " unscaled " + Num(geo.Wu);
    line += " half " + Num(geo.halfW) + "," + Num(geo.halfH);
    line += " extents " + Sides(geo.extents) + " overhang " + Sides(geo.inkOverhang);
    line += " corners " + Num(geo.minX) + "," + Num(geo.minY) + ".." + Num(geo.maxX) + "," + Num(geo.maxY);
    line += " origin " + Num(geo.originX) + "," + Num(geo.originY);
    const test::CInkBox ink = test::FindInk(*image, [](ARGB px) { return AlphaOf(px) > 0; });
    if (ink.empty())
        return line + " ink none";
    line += " ink " + std::to_string(ink.left) + "," + std::to_string(ink.top) + ".." + std::to_string(ink.right) +
            "," + std::to_string(ink.bottom);
    // Lines stack downwards and columns leftwards; a quarter turn swaps the two.
    const float turns = p.rotation / 90.0f;
    if (turns == std::floor(turns)) {
        const bool quarter = std::abs(int(turns)) % 2 == 1;
        line += " " + InkRuns(*image, (c.direction == H) != quarter);
    }
    return line;
}

// The fonts must be the tests' own: a golden made with the machine's fonts would be wrong.
TEST(GeometryGoldenTest, CanvasStepsExtentsAndLinePlacesMatchTheGoldenFile)
{
    const char* fonts = std::getenv("FONTCONFIG_FILE");
    ASSERT_TRUE(fonts != nullptr && *fonts != '\0') << "run through ctest, which pins the fonts";
    CVLRenderContext context;
    std::string text =
        "# The render geometry of the cases in tests/engine/geometry_golden_test.cpp, with the tests' fonts.\n"
        "# canvas: pixels; max: widest x tallest line (thickest x longest column); step: the pitch;\n"
        "# block: the stretched block; unscaled: the vertical block's width before stretching;\n"
        "# extents, overhang: left,top,right,bottom; corners: the rotated box; origin: the rotation centre;\n"
        "# ink: the inked pixels' box; rows/columns: runs of inked rows or columns, each with its span across.\n";
    for (const GeometryCase& c : kCases)
        text += Describe(context, c) + "\n";
    EXPECT_TRUE(test::MatchesGolden("geometry.golden", text));
}

}  // namespace
}  // namespace vitrelle
