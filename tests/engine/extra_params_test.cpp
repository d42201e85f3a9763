// SPDX-License-Identifier: MIT
#include "archive.h"
#include "extra_params.h"
#include "render.h"
#include "support/archive_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vitrelle {
namespace {

using test::ByteVector;
using test::FromHex;

// Checks the byte form of the extras in both directions, then what the extras do in whole records
// and in drawn text. Stored writes a set of extras to bytes; the tests compare these with hex
// written out by hand, which pins the layout, and then pass them to ReadExtraParams and compare
// the result with the extras they came from. The refusal cases skip the writer and give the reader
// malformed bytes directly. A failed write is reported here by EXPECT_TRUE, which does not stop
// the test, so the caller goes on with whatever bytes there are. The last tests leave the bytes
// aside and use CVLParams records, comparing, copying and rendering them.
ByteVector Stored(const CVLExtraParams& extra)
{
    ByteVector bytes;
    EXPECT_TRUE(WriteExtraParams(extra, bytes));
    return bytes;
}

TEST(ExtraParamsTest, DefaultsStoreNothingAndNothingReadsAsDefaults)
{
    EXPECT_TRUE(Stored(CVLExtraParams()).empty());
    CVLExtraParams read;
    // A value that is not the default, so that the empty input has to reset the target: a reader
    // that returned true without touching it would fail the check below.
    read.letterSpacing = 7;
    ASSERT_TRUE(ReadExtraParams({}, read));
    EXPECT_TRUE(read.IsDefault());
}

// Numbers stand low byte first. After the marker byte and the two bytes of the version, each entry
// has two bytes of tag, four of length and then its value, so an int32 entry takes ten bytes. -250
// is 0xFFFFFF06 and is stored as 06 FF FF FF.
TEST(ExtraParamsTest, StoredFormHasTheDocumentedBytesAndComesBack)
{
    CVLExtraParams extra;
    extra.letterSpacing = -250;
    // Marker "X", version 1, then the letter spacing entry: tag 1, length 4, -250 as int32.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0100 04000000 06FFFFFF"));
    // Both ends of the permitted range, and the values next to zero on either side, have to
    // survive the round trip.
    for (const std::int32_t spacing :
         {CVLExtraParams::kMinLetterSpacing, -1, 1, 125, CVLExtraParams::kMaxLetterSpacing}) {
        extra.letterSpacing = spacing;
        // A new target in each round, so that a value left over from the round before cannot pass
        // for one that was read.
        CVLExtraParams read;
        ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << spacing;
        EXPECT_EQ(read, extra);
    }
}

// Letter spacing keeps its default here and so has no entry: only what differs from the defaults
// is written. 640 is 0x0280, stored as 80 02 00 00.
TEST(ExtraParamsTest, WrappingIsStoredInItsOwnEntries)
{
    CVLExtraParams extra;
    extra.wrapWidth = 640;
    extra.wrapMode = CVLExtraParams::kWrapChar;
    // Tag 2 the width, tag 3 the mode, each an int32.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0200 04000000 80020000 0300 04000000 01000000"));
    for (const std::int32_t width : {1, 99, CVLExtraParams::kMaxWrapWidth})
        for (const std::int32_t mode : {CVLExtraParams::kWrapWord, CVLExtraParams::kWrapChar}) {
            extra.wrapWidth = width;
            extra.wrapMode = mode;
            CVLExtraParams read;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << width << " " << mode;
            EXPECT_EQ(read, extra);
        }
}

// 1280 is 0x0500 and 720 is 0x02D0. The entries come in rising order of their tags, and the hex
// comparison holds the writer to that order.
TEST(ExtraParamsTest, TheFixedCanvasIsStoredInItsOwnEntries)
{
    CVLExtraParams extra;
    extra.canvasWidth = 1280;
    extra.canvasHeight = 720;
    extra.place = CVLExtraParams::kBottomRight;
    extra.fit = CVLExtraParams::kFitShrink;
    // Tags 4 and 5 the sides, 6 the place, 7 the fit; the centre, the default place, is left out.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0400 04000000 00050000 0500 04000000 D0020000"
                                     " 0600 04000000 08000000 0700 04000000 01000000"));
    // Going back to the default takes the whole entry out, not just its value: the ten bytes of
    // tag 6 vanish and the fit follows the height directly.
    extra.place = CVLExtraParams::kCentre;
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0400 04000000 00050000 0500 04000000 D0020000"
                                     " 0700 04000000 01000000"));
    // The height stays 720 and the fit stays kFitShrink from above, so each round brings a new
    // place and width back together with two values that must not change.
    for (const std::int32_t place : {0, 3, 8})
        for (const std::int32_t side : {1, CVLExtraParams::kMaxCanvasSide}) {
            extra.place = place;
            extra.canvasWidth = side;
            CVLExtraParams read;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << place << " " << side;
            EXPECT_EQ(read, extra);
        }
}

// An entry of varying length: twelve bytes for angle, span and count, then eight for each stop.
// Three stops make 12 + 3 * 8 = 36, the 0x24 in the length. The floats are stored as their IEEE
// bits, low byte first: 90 is 0x42B40000, written 0000B442.
TEST(ExtraParamsTest, GradientsAreStoredOnePerFillInTheirOwnEntries)
{
    CVLExtraParams extra;
    extra.textGradient.angle = 90;
    extra.textGradient.span = CVLGradientExtra::kSpanWhole;
    extra.textGradient.stops = {{0xffff0000, 0}, {0xff00ff00, 40}, {0xff0000ff, 100}};
    // Tag 15 (the glyph fill): the angle as a float, the span, the count, then colour and
    // position of each stop.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0F00 24000000 0000B442 01000000 03000000"
                                     " 0000FFFF 00000000 00FF00FF 00002042 FF0000FF 0000C842"));
    // An angle alone: no stops.
    extra = {};
    // An angle that differs from the default is enough for an entry. With a count of zero it ends
    // after its fixed part, so the length is 12 (0x0C).
    extra.shadow2Gradient.angle = 90;
    EXPECT_EQ(Stored(extra), FromHex("58 0100 1100 0C000000 0000B442 00000000 00000000"));
    // Each fill under its own tag, every count and angle coming back.
    for (std::size_t count : {std::size_t(0), std::size_t(2), CVLGradientExtra::kMaxStops})
        for (const float angle : {0.0f, 0.5f, 359.5f}) {
            // Cleared in each round so that no stops of the previous count stay behind. The counts
            // leave out one, which the reader refuses (GradientOneStop below).
            extra = {};
            CVLGradientExtra g;
            g.angle = angle;
            g.span = CVLGradientExtra::kSpanWhole;
            // The positions rise from 0 in steps of 10, so two stops lie at 0 and 10. They have to
            // rise and stay within 100, since the reader refuses stops that go back or lie beyond
            // the end.
            for (std::size_t i = 0; i < count; ++i)
                g.stops.push_back({0xff000000u + std::uint32_t(i), float(i * 10)});
            extra.canvasGradient = g;
            extra.shadowGradient = g;
            // The glyph fill gets an angle that none of the rounds uses for the other two fills,
            // so an entry read into the wrong one of them shows up in the comparison.
            g.angle = 180;
            extra.textGradient = g;
            CVLExtraParams read;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << count << " " << angle;
            EXPECT_EQ(read, extra);
        }
}

// The largest blur is 1000, 0x03E8, stored as E8 03 00 00. The colour is one uint32, so 0x80FFD700
// appears with its alpha byte last: 00 D7 FF 80.
TEST(ExtraParamsTest, BlurAndGlowAreStoredInTheirOwnEntries)
{
    CVLExtraParams extra;
    extra.shadowBlur = 12;
    extra.shadow2Blur = CVLExtraParams::kMaxBlurRadius;
    extra.glowColor = 0x80FFD700;
    extra.glowRadius = 7;
    // Tags 10 and 11 the shadows' blur, 12 the glow colour (uint32), 13 the glow radius.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0A00 04000000 0C000000 0B00 04000000 E8030000"
                                     " 0C00 04000000 00D7FF80 0D00 04000000 07000000"));
    for (const std::int32_t radius : {0, 1, 80, CVLExtraParams::kMaxBlurRadius})
        for (const std::uint32_t colour : {0xFFFFFFFFu, 0x00000000u, 0xFF112233u}) {
            extra.shadowBlur = radius;
            // Counted down while the first blur goes up, giving the pairs 0 and 1000, 1 and 999,
            // 80 and 920, 1000 and 0. The two always differ, so entries that change places are
            // noticed.
            extra.shadow2Blur = CVLExtraParams::kMaxBlurRadius - radius;
            extra.glowRadius = radius;
            extra.glowColor = colour;
            CVLExtraParams read;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << radius << " " << colour;
            EXPECT_EQ(read, extra);
        }
    // A glow colour alone, without a radius, is kept too: the editor remembers it.
    CVLExtraParams colourOnly;
    colourOnly.glowColor = 0xFF00FF00;
    // Whether there is a glow hangs on the radius, not on the colour. The writer therefore must
    // not use HasGlow to decide if the colour is stored, or the colour would be lost here.
    EXPECT_FALSE(colourOnly.HasGlow());
    CVLExtraParams read;
    ASSERT_TRUE(ReadExtraParams(Stored(colourOnly), read));
    EXPECT_EQ(read, colourOnly);
}

TEST(ExtraParamsTest, TheOutlineJoinsAreStoredInTheirOwnEntries)
{
    CVLExtraParams extra;
    extra.outlineJoin = CVLExtraParams::kJoinRound;
    // Tag 8 the first outline's join, 9 the second's; the square default is left out.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0800 04000000 01000000"));
    extra.outline2Join = CVLExtraParams::kJoinRound;
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0800 04000000 01000000 0900 04000000 01000000"));
    // With the first outline square again, tag 9 stands alone: the second join is read by its tag
    // and does not need the first before it.
    extra.outlineJoin = CVLExtraParams::kJoinSquare;
    EXPECT_EQ(Stored(extra), FromHex("58 0100 0900 04000000 01000000"));
    for (const std::int32_t first : {CVLExtraParams::kJoinSquare, CVLExtraParams::kJoinRound})
        for (const std::int32_t second : {CVLExtraParams::kJoinSquare, CVLExtraParams::kJoinRound}) {
            extra.outlineJoin = first;
            extra.outline2Join = second;
            CVLExtraParams read;
            // Not a join at all. Where the first join is square the bytes hold no entry for it, so
            // the reader has to put the default back itself; otherwise the 7 would remain and the
            // comparison fail.
            read.outlineJoin = 7;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << first << " " << second;
            EXPECT_EQ(read, extra);
        }
}

TEST(ExtraParamsTest, TateChuYokoAndMarkupAreStoredInTheirOwnEntries)
{
    CVLExtraParams extra;
    extra.tcyDigits = 2;
    extra.markup = 1;
    // Tag 19 the digits, tag 20 the markup switch, each an int32.
    EXPECT_EQ(Stored(extra), FromHex("58 0100 1300 04000000 02000000 1400 04000000 01000000"));
    // The highest number of digits has to come back, while 5 digits and a markup switch of 2 are
    // refused in the cases below.
    for (const std::int32_t digits : {0, 1, CVLExtraParams::kMaxTcyDigits})
        for (const std::int32_t markup : {0, 1}) {
            extra.tcyDigits = digits;
            extra.markup = markup;
            CVLExtraParams read;
            ASSERT_TRUE(ReadExtraParams(Stored(extra), read)) << digits << " " << markup;
            EXPECT_EQ(read, extra);
        }
}

// Version 2 is accepted although the writer puts down 1. The reader meets the unknown tag 0x1234,
// passes over its three bytes AA BB CC and so arrives at tag 1 with the value 125 (0x7D). The last
// entry, tag 0x1235, has length zero and ends exactly where the input ends, which must not count
// as truncated.
TEST(ExtraParamsTest, EntriesOfLaterVersionsAreSkippedByTheirLength)
{
    CVLExtraParams read;
    ASSERT_TRUE(ReadExtraParams(FromHex("58 0200 3412 03000000 AABBCC 0100 04000000 7D000000 3512 00000000"), read));
    EXPECT_EQ(read.letterSpacing, 125);
}

// The label becomes part of the test's name, so it has to be unique and made of letters and digits
// only, as GoogleTest demands.
struct RefusedCase {
    const char* label;
    const char* hex;
};

class ExtraParamsRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ExtraParamsRefusalTest, LeavesTheTargetUnchanged)
{
    CVLExtraParams read;
    // The target starts with a value that none of the malformed inputs holds. WrongMarker and
    // VersionZero carry a spacing of 125, for instance, which would show here if it were stored
    // before the check.
    read.letterSpacing = 42;
    EXPECT_FALSE(ReadExtraParams(FromHex(GetParam().hex), read));
    EXPECT_EQ(read.letterSpacing, 42);
}

// The range cases hold these values: letter spacing -1001 and 10001, wrap width 100001, canvas
// height 32768, blur and glow radius 1001, gradient angle 360 and -1, stop position 101.
// LengthBeyondTheEnd uses an unknown tag, so a length is checked even for an entry that would be
// skipped. GradientOneStop and GradientNineStops have lengths that agree with their counts (20 =
// 12 + 8 and 84 = 12 + 72), so that the count itself is the reason for refusal;
// GradientCountBeyondTheEntry announces two stops in an entry of 12 bytes that would need 28.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ExtraParamsRefusalTest,
    ::testing::Values(RefusedCase{"WrongMarker", "59 0100 0100 04000000 7D000000"},
                      RefusedCase{"VersionZero", "58 0000 0100 04000000 7D000000"}, RefusedCase{"NoVersion", "58 01"},
                      RefusedCase{"TruncatedTag", "58 0100 01"}, RefusedCase{"TruncatedLength", "58 0100 0100 0400"},
                      RefusedCase{"LengthBeyondTheEnd", "58 0100 3412 05000000 AABBCC"},
                      RefusedCase{"KnownEntryOfTheWrongLength", "58 0100 0100 02000000 7D00"},
                      RefusedCase{"LetterSpacingBelowTheRange", "58 0100 0100 04000000 17FCFFFF"},
                      RefusedCase{"LetterSpacingAboveTheRange", "58 0100 0100 04000000 11270000"},
                      RefusedCase{"NegativeWrapWidth", "58 0100 0200 04000000 FFFFFFFF"},
                      RefusedCase{"WrapWidthAboveTheRange", "58 0100 0200 04000000 A1860100"},
                      RefusedCase{"UnknownWrapMode", "58 0100 0300 04000000 02000000"},
                      RefusedCase{"WrapModeOfTheWrongLength", "58 0100 0300 02000000 0100"},
                      RefusedCase{"NegativeCanvasWidth", "58 0100 0400 04000000 FFFFFFFF"},
                      RefusedCase{"CanvasHeightAboveTheRange", "58 0100 0500 04000000 00800000"},
                      RefusedCase{"PlaceBeyondTheNine", "58 0100 0600 04000000 09000000"},
                      RefusedCase{"UnknownFit", "58 0100 0700 04000000 02000000"},
                      RefusedCase{"GradientEntryTooShort", "58 0100 0E00 08000000 00000000 00000000"},
                      RefusedCase{"GradientAngleOfAWholeTurn", "58 0100 0E00 0C000000 0000B443 00000000 00000000"},
                      RefusedCase{"GradientAngleNegative", "58 0100 0E00 0C000000 000080BF 00000000 00000000"},
                      RefusedCase{"GradientAngleNotANumber", "58 0100 0F00 0C000000 0000C07F 00000000 00000000"},
                      RefusedCase{"GradientUnknownSpan", "58 0100 1000 0C000000 00000000 02000000 00000000"},
                      RefusedCase{"GradientCountBeyondTheEntry", "58 0100 1100 0C000000 00000000 00000000 02000000"},
                      RefusedCase{"GradientOneStop",
                                  "58 0100 0F00 14000000 00000000 00000000"
                                  " 01000000 0000FFFF 00000000"},
                      RefusedCase{"GradientNineStops",
                                  "58 0100 0F00 54000000 00000000 00000000 09000000"
                                  " FF0000FF 00000000 FF0000FF 00000000 FF0000FF 00000000"
                                  " FF0000FF 00000000 FF0000FF 00000000 FF0000FF 00000000"
                                  " FF0000FF 00000000 FF0000FF 00000000 FF0000FF 00000000"},
                      RefusedCase{"GradientStopsGoingBack",
                                  "58 0100 0F00 1C000000 00000000 00000000 02000000"
                                  " 0000FFFF 00002042 FF0000FF 00000000"},
                      RefusedCase{"GradientStopBeyondTheEnd",
                                  "58 0100 0F00 1C000000 00000000 00000000 02000000"
                                  " 0000FFFF 00000000 FF0000FF 0000CA42"},
                      RefusedCase{"UnknownOutlineJoin", "58 0100 0800 04000000 02000000"},
                      RefusedCase{"NegativeOutline2Join", "58 0100 0900 04000000 FFFFFFFF"},
                      RefusedCase{"OutlineJoinOfTheWrongLength", "58 0100 0800 02000000 0100"},
                      RefusedCase{"NegativeShadowBlur", "58 0100 0A00 04000000 FFFFFFFF"},
                      RefusedCase{"Shadow2BlurAboveTheRange", "58 0100 0B00 04000000 E9030000"},
                      RefusedCase{"GlowColourOfTheWrongLength", "58 0100 0C00 02000000 FFFF"},
                      RefusedCase{"GlowRadiusAboveTheRange", "58 0100 0D00 04000000 E9030000"},
                      RefusedCase{"NegativeTcyDigits", "58 0100 1300 04000000 FFFFFFFF"},
                      RefusedCase{"TcyDigitsAboveTheRange", "58 0100 1300 04000000 05000000"},
                      RefusedCase{"MarkupNeitherOffNorOn", "58 0100 1400 04000000 02000000"},
                      RefusedCase{"MarkupOfTheWrongLength", "58 0100 1400 01000000 01"}),
    [](const auto& info) { return std::string(info.param.label); });

// IsSame and CopyFrom both have to take in the extras. The last check looks at the field itself,
// because a comparison that ignored the extras would call the records the same even after a copy
// that dropped them.
TEST(ExtraParamsTest, RecordsDifferingOnlyInExtrasAreNotTheSameAndCopyTheirExtras)
{
    CVLParams a;
    CVLParams b;
    b.extra.letterSpacing = 100;
    EXPECT_FALSE(a.IsSame(b)) << "the preview would not redraw for a letter spacing change";
    a.CopyFrom(b);
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_EQ(a.extra.letterSpacing, 100);
}

// The spacing is in thousandths of the em, and a negative one draws the characters together.
struct SpacingCase {
    const char* label;
    CVLParams::Direction direction;
    std::int32_t spacing;
};

class LetterSpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// Four characters have three gaps; the line (or column) grows or shrinks by three spacings of
// the em, which at 32 pt is 128/3 pixels.
TEST_P(LetterSpacingTest, TheLineLengthChangesByTheSpacingBetweenCharacters)
{
    const SpacingCase& c = GetParam();
    CVLRenderContext context;
    CVLParams p;
    p.fontName = u"IPAGothic";
    p.direction = c.direction;
    const std::u16string text = c.direction == CVLParams::kVertical ? u"一二三四" : u"ABCD";
    CVLRenderGeometry plain;
    auto plainImage = Render(context, text, p, &plain);
    ASSERT_TRUE(plainImage);
    // The one change between the two renderings, so any difference in size comes from the spacing.
    p.extra.letterSpacing = c.spacing;
    CVLRenderGeometry spaced;
    auto image = Render(context, text, p, &spaced);
    ASSERT_TRUE(image);

    // The record's font size is not set above, so this relies on a default of 32 pt. The em is 32
    // * 96 / 72 = 42.67 pixels, and a spacing of 500 adds 3 * 42.67 * 0.5 = 64 pixels, while -200
    // takes away 25.6.
    const float em = 32.0f * 96.0f / 72.0f;
    const float expected = 3 * em * float(c.spacing) / 1000.0f;
    const bool vertical = c.direction == CVLParams::kVertical;
    EXPECT_NEAR((vertical ? spaced.maxH : spaced.maxW) - (vertical ? plain.maxH : plain.maxW), expected, 1.0f);
    EXPECT_FLOAT_EQ(vertical ? spaced.maxW : spaced.maxH, vertical ? plain.maxW : plain.maxH)
        << "the spacing goes along the line only";
    // Images have whole pixel sizes, so each of the two lengths may be rounded; the tolerance is
    // therefore 2 here, against 1 for the measured geometry.
    const int plainLength = vertical ? plainImage->Height() : plainImage->Width();
    const int spacedLength = vertical ? image->Height() : image->Width();
    EXPECT_NEAR(spacedLength - plainLength, expected, 2.0f) << "the canvas follows the line";
}

INSTANTIATE_TEST_SUITE_P(Directions, LetterSpacingTest,
                         ::testing::Values(SpacingCase{"HorizontalWider", CVLParams::kHorizontal, 500},
                                           SpacingCase{"HorizontalTighter", CVLParams::kHorizontal, -200},
                                           SpacingCase{"VerticalLonger", CVLParams::kVertical, 250},
                                           SpacingCase{"VerticalTighter", CVLParams::kVertical, -100}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
