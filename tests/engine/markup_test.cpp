// SPDX-License-Identifier: MIT
// Marked-up lines: spans change what they cover; outlines and shadows ignore their colours;
// errors come with their place.
#include "markup.h"
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace vitrelle {
namespace {

// Common setup for the tests here: one font, one size and markup switched on. Tests change single
// fields after this call, such as the colours, the direction, the wrap width or markup itself, so
// two parameter sets differ only in what a test is about.
void Marked(CVLParams& p, int style = CVLParams::kPlain)
{
    p.fontName = u"IPAGothic";
    p.fontSize = 24;
    p.SetStyle(style);
    p.extra.markup = 1;
}

// The top byte of the colour: 0xFF0000FF gives 255, opaque blue.
std::uint32_t Alpha(ARGB c)
{
    return c >> 24;
}

// Sums alpha instead of counting pixels, so a faint edge pixel weighs less than a solid one.
// Transparent pixels add nothing, which lets images of different sizes be compared. The 64-bit sum
// leaves room for large images.
std::uint64_t InkSum(const CVLBitmap& image)
{
    std::uint64_t sum = 0;
    for (ARGB c : image.StraightPixels())
        sum += Alpha(c);
    return sum;
}

// Counts pixels that are clearly red. The alpha limit drops faint antialiased edges, and the
// limits on green and blue keep out white as well as the blue that the outlines and shadows are
// given below.
int RedPixels(const CVLBitmap& image)
{
    int n = 0;
    for (ARGB c : image.StraightPixels())
        if (Alpha(c) > 128 && ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60)
            ++n;
    return n;
}

enum class Effect { Red, MoreInk, Taller, Wider };

// Two texts rendered alike, and the one measurable way in which the first must differ from the
// second.
struct SpanCase {
    const char* label;
    std::u16string marked;
    std::u16string plain;  // the same characters without the markup's effect
    Effect effect;
};

class SpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTest, ChangesWhatItCovers)
{
    const SpanCase& c = GetParam();
    CVLParams p;
    Marked(p);
    CVLParams q;
    // The plain text is read as markup too: the bold cases keep their font_family span in it, so
    // that only the weight differs and not the font.
    Marked(q);
    CVLRenderContext context;
    CVLRenderGeometry marked;
    CVLRenderGeometry plain;
    const auto image = Render(context, c.marked, p, &marked);
    const auto reference = Render(context, c.plain, q, &plain);
    ASSERT_TRUE(image && reference);
    switch (c.effect) {
        case Effect::Red:
            EXPECT_GT(RedPixels(*image), 20);
            // No red without the span shows that the red above comes from it and not from the
            // default fill.
            EXPECT_EQ(RedPixels(*reference), 0);
            break;
        case Effect::MoreInk:
            // At least a tenth more ink is asked for: a reference sum of 10000 needs more than
            // 11000, so small differences in antialiasing do not pass.
            EXPECT_GT(double(InkSum(*image)), 1.1 * double(InkSum(*reference)));
            break;
        case Effect::Taller:
            // Size is read from the geometry the rendering reports, not from the image; more than
            // 4 pixels keeps rounding from passing as growth.
            EXPECT_GT(marked.maxH, plain.maxH + 4);
            break;
        case Effect::Wider:
            EXPECT_GT(marked.maxW, plain.maxW + 4);
            break;
    }
}

// The letter spacing of 10240 is ten points, as Pango counts 1024 units to the point. The labels
// become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Spans, SpanTest,
    ::testing::Values(SpanCase{"ColourReplacesTheFill", u"あ<span color=\"#FF0000\">赤</span>", u"あ赤", Effect::Red},
                      SpanCase{"Bold", u"<b><span font_family=\"DejaVu Sans\">Hello</span></b>",
                               u"<span font_family=\"DejaVu Sans\">Hello</span>", Effect::MoreInk},
                      SpanCase{"WeightAttribute", u"<span font_family=\"DejaVu Sans\" weight=\"bold\">Hello</span>",
                               u"<span font_family=\"DejaVu Sans\">Hello</span>", Effect::MoreInk},
                      SpanCase{"Underline", u"<u>漢字</u>", u"漢字", Effect::MoreInk},
                      SpanCase{"Strikethrough", u"<s>漢字</s>", u"漢字", Effect::MoreInk},
                      SpanCase{"Size", u"あ<span size=\"xx-large\">い</span>", u"あい", Effect::Taller},
                      SpanCase{"LetterSpacing", u"<span letter_spacing=\"10240\">あいう</span>", u"あいう",
                               Effect::Wider}),
    [](const auto& info) { return std::string(info.param.label); });

// Renders the text with and without a red span, then uses a third rendering, without outline or
// shadow, as a mask of where the two may differ.
TEST(MarkupTest, OutlinesAndShadowsKeepTheirColourUnderAColouredSpan)
{
    for (const int style : {CVLParams::kOutline, CVLParams::kShadow}) {
        CVLParams coloured;
        Marked(coloured, style);
        CVLParams uncoloured;
        Marked(uncoloured, style);
        CVLParams fillOnly;
        Marked(fillOnly);
        // Both renderings get the same blue outline and shadow settings, so the span is the only
        // difference between them. Blue is never counted by RedPixels.
        for (CVLParams* p : {&coloured, &uncoloured}) {
            p->outlineColor = 0xFF0000FF;
            p->outlineWidth = 2;
            p->shadowFill.color = 0xFF0000FF;
            p->shadowOffsetX = 3;
            p->shadowOffsetY = 3;
        }
        CVLRenderContext context;
        const auto red = Render(context, u"<span color=\"#FF0000\">漢字</span>", coloured);
        const auto black = Render(context, u"漢字", uncoloured);
        const auto fill = Render(context, u"漢字", fillOnly);
        ASSERT_TRUE(red && black && fill);
        // The pixel loop reads both images with one index, so unequal sizes must stop the test
        // here.
        ASSERT_EQ(red->Width(), black->Width());
        ASSERT_EQ(red->Height(), black->Height());
        // Without this, a span whose colour was dropped altogether would leave two equal images
        // and pass the loop below.
        EXPECT_GT(RedPixels(*red), 20) << style;
        // Only the glyph fill may differ: the pixels that differ are all within the fill's ink,
        // which sits at the same place in the plain rendering when the margins match.
        const auto a = red->StraightPixels();
        const auto b = black->StraightPixels();
        const auto f = fill->StraightPixels();
        // The 2 pixel outline pushes the glyphs right and down by its width: pixel (12, 7) here is
        // (10, 5) in the fill-only image. The shadow falls to the right and below, so it leaves
        // the glyphs where they were.
        const int dx = style == CVLParams::kOutline ? 2 : 0;
        const int dy = dx;
        int outside = 0;
        for (int y = 0; y < red->Height(); ++y)
            for (int x = 0; x < red->Width(); ++x) {
                const std::size_t i = std::size_t(y) * red->Width() + x;
                if (a[i] == b[i])
                    continue;
                const int fx = x - dx;
                const int fy = y - dy;
                // The decorated image reaches past the fill-only one, so the shifted place can lie
                // off it on any side; such a pixel counts as outside. Any alpha above zero is ink,
                // so antialiased edges may differ too.
                const bool inFill = fx >= 0 && fy >= 0 && fx < fill->Width() && fy < fill->Height() &&
                                    Alpha(f[std::size_t(fy) * fill->Width() + fx]) > 0;
                outside += inFill ? 0 : 1;
            }
        EXPECT_EQ(outside, 0) << "style " << style << ": the span's colour reached the outline or shadow";
    }
}

TEST(MarkupTest, OffDrawsTheTagsAsTextAndTheCacheKeepsBothApart)
{
    CVLParams off;
    Marked(off);
    off.extra.markup = 0;
    CVLParams on;
    Marked(on);
    // One context draws the same string with markup off and then on, so a line laid out for one
    // must not be reused for the other.
    CVLRenderContext shared;
    CVLRenderGeometry literal;
    CVLRenderGeometry marked;
    ASSERT_TRUE(Render(shared, u"<b>字</b>", off, &literal));
    const auto image = Render(shared, u"<b>字</b>", on, &marked);
    // Eight characters are drawn against one, so three times the width is a cautious limit.
    EXPECT_GT(literal.maxW, marked.maxW * 3) << "markup off draws the tags";
    // Entities are the characters they name.
    const auto escaped = Render(shared, u"&lt;b&gt;&amp;&#x41;", on);
    // With markup off the ampersand is an ordinary character; with markup on, this text would be
    // an error.
    const auto typed = Render(shared, u"<b>&A", off);
    ASSERT_TRUE(escaped && typed);
    EXPECT_EQ(escaped->StraightPixels(), typed->StraightPixels());
    // A context that has drawn nothing else gives the picture that the shared one must match after
    // drawing the tags as text.
    CVLRenderContext fresh;
    CVLParams again;
    Marked(again);
    const auto reference = Render(fresh, u"<b>字</b>", again);
    ASSERT_TRUE(image && reference);
    EXPECT_EQ(image->StraightPixels(), reference->StraightPixels());
}

// Wrapped marked-up lines are lines like any other: the picture of the markup broken by hand.
TEST(MarkupTest, WrappedLinesKeepTheirSpans)
{
    for (const int direction : {CVLParams::kHorizontal, CVLParams::kVertical}) {
        CVLParams wrapped;
        Marked(wrapped, CVLParams::kOutline);
        wrapped.fontSize = 20;  // a kana is 26.67 pixels wide or tall
        wrapped.direction = direction;
        // Three kana take 80 pixels and four would take 106.67, so the seven break as three, three
        // and one. The second break falls inside the bold span.
        wrapped.extra.wrapWidth = 90;
        CVLParams broken;
        // Copied after the style, size and direction are set, so only the wrapping differs.
        broken.CopyFrom(wrapped);
        broken.extra.wrapWidth = 0;
        CVLRenderContext context;
        const auto image = Render(context, u"<span color=\"#FF0000\">あいう</span>えお<b>かき</b>", wrapped);
        // The bold span is closed before the break and opened again after it, as wrapping has to
        // carry it over to the next line.
        const auto reference =
            Render(context, u"<span color=\"#FF0000\">あいう</span>\nえお<b>か</b>\n<b>き</b>", broken);
        ASSERT_TRUE(image && reference);
        EXPECT_EQ(image->Width(), reference->Width()) << direction;
        EXPECT_EQ(image->Height(), reference->Height()) << direction;
        EXPECT_EQ(image->StraightPixels(), reference->StraightPixels()) << direction;
        // Equal pictures could both have lost the span's colour; this rules that out.
        EXPECT_GT(RedPixels(*image), 20) << direction;
    }
}

struct ErrorCase {
    const char* label;
    std::u16string text;
    // Line and column count from 1, and the column counts the characters of the source, tags
    // included: in "<b>x</i></b>" the wrong closing tag starts at column 5. A kanji is one column,
    // and "\r\n" is a single line break.
    int line;
    int column;
    std::string message;  // a part of the message
};

class MarkupErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Checks the text on its own first, then renders it in both directions: each rendering must yield
// no image and report the very same error.
TEST_P(MarkupErrorTest, IsFoundWithItsPlaceAndLeavesNoImage)
{
    const ErrorCase& c = GetParam();
    const auto error = CheckMarkup(c.text);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, c.line);
    EXPECT_EQ(error->column, c.column);
    EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // description begins with the place.
    EXPECT_EQ(
        error->Describe().rfind("line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ", 0),
        0u);
    for (const int direction : {CVLParams::kHorizontal, CVLParams::kVertical}) {
        CVLParams p;
        Marked(p);
        p.direction = direction;
        CVLRenderContext context;
        CVLRenderGeometry geometry;
        EXPECT_FALSE(Render(context, c.text, p, &geometry));
        ASSERT_TRUE(geometry.markupError.has_value());
        EXPECT_EQ(*geometry.markupError, *error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MarkupErrorTest,
    ::testing::Values(
        ErrorCase{"UnclosedSpan", u"ab<span>cd", 1, 3, "unclosed <span>"},
        ErrorCase{"UnclosedOnTheSecondLine", u"ok\r\n漢字<b>x", 2, 3, "unclosed <b>"},
        ErrorCase{"UnknownTag", u"ok\nx<foo>y</foo>", 2, 2, "unknown tag <foo>"},
        ErrorCase{"RubyInsideTcy", u"<tcy>1<ruby>漢<rt>かん</rt></ruby></tcy>", 1, 7, "<ruby> inside <tcy>"},
        ErrorCase{"TcyInsideRuby", u"<ruby>漢<tcy>1</tcy><rt>かん</rt></ruby>", 1, 8, "<tcy> inside <ruby>"},
        ErrorCase{"RubyWithoutReading", u"<ruby>漢</ruby>", 1, 8, "<ruby> without <rt>"},
        ErrorCase{"ReadingOutsideRuby", u"漢<rt>かん</rt>", 1, 2, "<rt> outside <ruby>"},
        ErrorCase{"BadColour", u"漢字<span color=\"nope\">x</span>", 1, 3, "nope"},
        ErrorCase{"UnknownAttribute", u"x<span colour=\"red\">x</span>", 1, 2, "colour"},
        ErrorCase{"ClosesAnotherTag", u"<b>x</i></b>", 1, 5, "</i> does not close <b>"},
        ErrorCase{"ClosesNothing", u"a</b>", 1, 2, "</b> closes no open tag"},
        ErrorCase{"LoneAmpersand", u"a & b", 1, 3, "a lone &"},
        ErrorCase{"UnknownEntity", u"a&nbsp;", 1, 2, "unknown entity &nbsp;"},
        ErrorCase{"CharacterReferenceToNothing", u"ab&#0;", 1, 3, ""},
        ErrorCase{"UnfinishedTag", u"a<b", 1, 2, "unfinished tag"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MarkupTest, ACheckedLineKeepsItsErrorWhereverItMovesInTheText)
{
    CVLParams p;
    Marked(p);
    CVLRenderContext context;
    CVLRenderGeometry geometry;
    EXPECT_FALSE(Render(context, u"ab<span>cd", p, &geometry));
    ASSERT_TRUE(geometry.markupError.has_value());
    EXPECT_EQ(geometry.markupError->Describe(), "line 1, column 3: unclosed <span>");
    EXPECT_FALSE(Render(context, u"ok\n<b>x</b>\nab<span>cd", p, &geometry));
    ASSERT_TRUE(geometry.markupError.has_value());
    EXPECT_EQ(geometry.markupError->Describe(), "line 3, column 3: unclosed <span>");
    // The geometry still holds the error of the rendering before, so a rendering that succeeds has
    // to clear it.
    EXPECT_TRUE(Render(context, u"ok\n<b>x</b>", p, &geometry));
    EXPECT_FALSE(geometry.markupError.has_value());
}

TEST(MarkupTest, EverySupportedTagAndAttributeIsAccepted)
{
    const std::u16string text =
        u"<span foreground=\"red\">f</span><span color=\"#00FF00\" font_family=\"IPAGothic\" size=\"x-large\" "
        u"weight=\"bold\" "
        u"style=\"italic\" underline=\"single\" strikethrough=\"true\" letter_spacing=\"1024\">x</span>"
        u"<b>b</b><i>i</i><u>u</u><s>s</s><sub>1</sub><sup>2</sup> &amp;&lt;&#x41;\n"
        u"<tcy>12</tcy><ruby>漢字<rt>かんじ</rt></ruby><span font=\"IPAGothic 20\">'</span>";
    const auto error = CheckMarkup(text);
    // The streamed message is evaluated only when the check fails, which is when there is an error
    // to describe.
    EXPECT_FALSE(error.has_value()) << error->Describe();
    CVLParams p;
    Marked(p);
    CVLRenderContext context;
    const auto image = Render(context, text, p);
    ASSERT_TRUE(image && image->IsValid());
}

}  // namespace
}  // namespace vitrelle
