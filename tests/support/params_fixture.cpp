// SPDX-License-Identifier: MIT
#include "support/params_fixture.h"

#include <gtest/gtest.h>

namespace vitrelle::test {

// Fills a CVLParams record with telling values and compares two records member by member. A test
// can change a record, send it through whatever it checks and compare the result with the source.
// The comparisons are EXPECT checks, so one run reports each differing field rather than stopping
// at the first. A field added to the record needs a line in both functions, or its loss goes
// unnoticed.
void ChangeEveryField(CVLParams& p)
{
    p.marginLeft = 3;
    p.marginTop = -4;
    p.marginRight = 500;
    // Four different bytes, so that a truncated value or a swapped byte order shows; the colours
    // below are built in the same way.
    p.marginBottom = 0x12345678;
    p.canvasFill.fillType = CVLBrushInfo::kGradient;
    p.canvasFill.textureMode = CVLBrushInfo::kStretchLine;
    p.canvasFill.color = 0x11223344;
    p.canvasFill.gradientColor1 = 0x55667788;
    p.canvasFill.gradientColor2 = 0x99aabbcc;
    // The character outside ASCII is one UTF-16 unit but three UTF-8 bytes, so a length counted in
    // the wrong units shows.
    p.canvasFill.textureFile = u"/home/u/紙.png";
    p.canvasFill.alphaAllowed = 0;
    p.quality = 0;
    p.fontName = u"IPAGothic";
    // This and the other float values here are sums of powers of two, held exactly in binary, so
    // the comparison can ask for equality without a tolerance.
    p.fontSize = 12.5f;
    p.reserved = -7;
    p.bold = p.italic = p.underline = p.strikeout = 1;
    p.aspect = 2.25f;
    p.direction = CVLParams::kVertical;
    p.lineSpacing = 150.0f;
    p.alignment = 2;
    p.rotation = -33.5f;
    p.style = CVLParams::kShadow2;
    p.textFill.fillType = 7;  // kinds are not range-checked on the way through
    p.textFill.textureMode = CVLBrushInfo::kStretchWhole;
    p.textFill.color = 0x01020304;
    p.textFill.gradientColor1 = 0x05060708;
    p.textFill.gradientColor2 = 0x090a0b0c;
    p.textFill.textureFile = u"t";
    p.textFill.alphaAllowed = 5;  // fills keep their flag as a full 32-bit value
    p.textAlphaAllowed = 0;
    p.outlineColor = 0x80ff0000;
    p.outlineWidth = 2.5f;
    p.outlineAlphaAllowed = 1;
    p.outline2Color = 0x7f00ff00;
    p.outline2Width = 0.75f;
    p.outline2AlphaAllowed = 1;
    p.shadowFill.fillType = CVLBrushInfo::kGradient;
    p.shadowFill.textureMode = CVLBrushInfo::kStretchWhole;
    p.shadowFill.color = 0x21222324;
    p.shadowFill.gradientColor1 = 0x25262728;
    p.shadowFill.gradientColor2 = 0x292a2b2c;
    p.shadowFill.textureFile = u"shadow";
    p.shadowFill.alphaAllowed = 1;
    p.shadowOffsetX = 3.5f;
    p.shadowOffsetY = -4.25f;
    p.shadowAlphaAllowed = 1;
    // A negative kind shows whether the sign survives, and the mode of 9 below gets no range check
    // here either.
    p.shadow2Fill.fillType = -1;
    p.shadow2Fill.textureMode = 9;
    p.shadow2Fill.color = 0x31323334;
    p.shadow2Fill.gradientColor1 = 0x35363738;
    p.shadow2Fill.gradientColor2 = 0x393a3b3c;
    p.shadow2Fill.textureFile = u"s2";
    p.shadow2Fill.alphaAllowed = 1;
    p.shadow2OffsetX = 7.0f;
    p.shadow2OffsetY = 8.5f;
    p.shadow2AlphaAllowed = 1;
}

void ExpectSameFill(const CVLBrushInfo& a, const CVLBrushInfo& b, const char* name)
{
    // The four fills share these lines, so without the trace a failure would not say which fill
    // differs.
    SCOPED_TRACE(name);
    EXPECT_EQ(a.fillType, b.fillType);
    EXPECT_EQ(a.textureMode, b.textureMode);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.gradientColor1, b.gradientColor1);
    EXPECT_EQ(a.gradientColor2, b.gradientColor2);
    EXPECT_EQ(a.textureFile, b.textureFile);
    EXPECT_EQ(a.alphaAllowed, b.alphaAllowed);
}

// Fills go through ExpectSameFill with their member's name, which then appears in the failure
// message; the other members are compared directly.
void ExpectSameFields(const CVLParams& a, const CVLParams& b)
{
    EXPECT_EQ(a.marginLeft, b.marginLeft);
    EXPECT_EQ(a.marginTop, b.marginTop);
    EXPECT_EQ(a.marginRight, b.marginRight);
    EXPECT_EQ(a.marginBottom, b.marginBottom);
    ExpectSameFill(a.canvasFill, b.canvasFill, "canvasFill");
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.fontName, b.fontName);
    // Floats are compared exactly, so a value rounded on the way fails, and a NaN would differ
    // even from itself.
    EXPECT_EQ(a.fontSize, b.fontSize);
    EXPECT_EQ(a.reserved, b.reserved);
    EXPECT_EQ(a.bold, b.bold);
    EXPECT_EQ(a.italic, b.italic);
    EXPECT_EQ(a.underline, b.underline);
    EXPECT_EQ(a.strikeout, b.strikeout);
    EXPECT_EQ(a.aspect, b.aspect);
    EXPECT_EQ(a.direction, b.direction);
    EXPECT_EQ(a.lineSpacing, b.lineSpacing);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.style, b.style);
    ExpectSameFill(a.textFill, b.textFill, "textFill");
    EXPECT_EQ(a.textAlphaAllowed, b.textAlphaAllowed);
    EXPECT_EQ(a.outlineColor, b.outlineColor);
    EXPECT_EQ(a.outlineWidth, b.outlineWidth);
    EXPECT_EQ(a.outlineAlphaAllowed, b.outlineAlphaAllowed);
    EXPECT_EQ(a.outline2Color, b.outline2Color);
    EXPECT_EQ(a.outline2Width, b.outline2Width);
    EXPECT_EQ(a.outline2AlphaAllowed, b.outline2AlphaAllowed);
    ExpectSameFill(a.shadowFill, b.shadowFill, "shadowFill");
    EXPECT_EQ(a.shadowOffsetX, b.shadowOffsetX);
    EXPECT_EQ(a.shadowOffsetY, b.shadowOffsetY);
    EXPECT_EQ(a.shadowAlphaAllowed, b.shadowAlphaAllowed);
    ExpectSameFill(a.shadow2Fill, b.shadow2Fill, "shadow2Fill");
    EXPECT_EQ(a.shadow2OffsetX, b.shadow2OffsetX);
    EXPECT_EQ(a.shadow2OffsetY, b.shadow2OffsetY);
    EXPECT_EQ(a.shadow2AlphaAllowed, b.shadow2AlphaAllowed);
    EXPECT_EQ(a.extra, b.extra);
}

}  // namespace vitrelle::test
