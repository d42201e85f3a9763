// SPDX-License-Identifier: MIT
#include "params.h"

namespace vitrelle {

// Builds, copies and compares the settings record of a text image, and derives from it the string
// format and font bits. The style decides the transparency permissions, which for glyphs and
// shadows are held twice: in the record and in the fill. SetStyle writes both together, while
// CopyFrom takes over stored values without calling it. IsSame and TranslucentPartsDrawnOpaque go
// by the style too, passing over outlines and shadows it does not use.
CVLParams::CVLParams() : canvasFill(this, false), textFill(this, true), shadowFill(this, true), shadow2Fill(this, true)
{
    // SetStyle never touches the canvas permission, so it is granted here.
    canvasFill.alphaAllowed = 1;
    canvasFill.color = 0x00000000;
    textFill.color = 0xff000000;
    shadowFill.color = 0xffffffff;
    shadow2Fill.color = 0xffffffff;
    for (CVLBrushInfo* fill : {&canvasFill, &textFill, &shadowFill, &shadow2Fill}) {
        fill->fillType = CVLBrushInfo::kSolid;
        fill->ReleaseTextures();
    }
    // textAlphaAllowed starts at 0 in its initialiser; this call raises it to 1 together with the
    // flag in textFill.
    SetStyle(kPlain);
}

std::vector<CVLParams::ColourPart> CVLParams::TranslucentPartsDrawnOpaque() const
{
    // The order of the tests matters: a fill whose alpha is honoured drops out at once, and
    // IsOpaque is not asked about a texture fill that has no texture.
    const auto translucent = [](const CVLBrushInfo& fill) {
        return !fill.alphaAllowed && (fill.fillType != CVLBrushInfo::kTexture || fill.texture) && !fill.IsOpaque();
    };
    const bool outlined = style == kOutline || style == kOutline2;
    const bool shadowed = style == kShadow || style == kShadow2;
    std::vector<ColourPart> parts;
    if (translucent(textFill))
        parts.push_back(ColourPart::TextFill);
    // With kOutline, no permission and outlineColor 0x80ffffff, the alpha is 0x80 rather than
    // 0xff, so the outline is listed; under kPlain the same colour is passed over.
    if (outlined && !outlineAlphaAllowed && AlphaOf(outlineColor) != 0xff)
        parts.push_back(ColourPart::Outline);
    if (style == kOutline2 && !outline2AlphaAllowed && AlphaOf(outline2Color) != 0xff)
        parts.push_back(ColourPart::Outline2);
    if (shadowed && translucent(shadowFill))
        parts.push_back(ColourPart::Shadow);
    if (style == kShadow2 && translucent(shadow2Fill))
        parts.push_back(ColourPart::Shadow2);
    return parts;
}

// Writes only the permissions of the parts the new style uses: going from kShadow to kOutline
// leaves shadowAlphaAllowed at 1.
void CVLParams::SetStyle(std::int32_t s)
{
    style = s;
    switch (s) {
        case kPlain:
            textAlphaAllowed = textFill.alphaAllowed = 1;
            break;
        case kOutline:
            textAlphaAllowed = textFill.alphaAllowed = 0;
            outlineAlphaAllowed = 0;
            break;
        case kOutline2:
            textAlphaAllowed = textFill.alphaAllowed = 0;
            outlineAlphaAllowed = 0;
            outline2AlphaAllowed = 0;
            break;
        case kShadow:
            textAlphaAllowed = textFill.alphaAllowed = 0;
            shadowAlphaAllowed = shadowFill.alphaAllowed = 1;
            break;
        case kShadow2:
            textAlphaAllowed = textFill.alphaAllowed = 0;
            shadowAlphaAllowed = shadowFill.alphaAllowed = 1;
            shadow2AlphaAllowed = shadow2Fill.alphaAllowed = 1;
            break;
        // An unknown style is stored as given, and the permissions stay as they were.
        default:
            break;
    }
}

// The copy operators are deleted, so the fields are listed by hand: a new one must be added here,
// and in IsSame if it changes the image.
void CVLParams::CopyFrom(const CVLParams& o)
{
    if (&o == this)
        return;
    marginLeft = o.marginLeft;
    marginTop = o.marginTop;
    marginRight = o.marginRight;
    marginBottom = o.marginBottom;
    canvasFill.CopyFrom(o.canvasFill);
    quality = o.quality;
    fontName = o.fontName;
    fontSize = o.fontSize;
    reserved = o.reserved;
    bold = o.bold;
    italic = o.italic;
    underline = o.underline;
    strikeout = o.strikeout;
    aspect = o.aspect;
    direction = o.direction;
    lineSpacing = o.lineSpacing;
    alignment = o.alignment;
    rotation = o.rotation;
    // Assigned directly, not through SetStyle, so that the permissions below arrive as the other
    // record holds them.
    style = o.style;
    textFill.CopyFrom(o.textFill);
    textAlphaAllowed = o.textAlphaAllowed;
    outlineColor = o.outlineColor;
    outlineWidth = o.outlineWidth;
    outlineAlphaAllowed = o.outlineAlphaAllowed;
    outline2Color = o.outline2Color;
    outline2Width = o.outline2Width;
    outline2AlphaAllowed = o.outline2AlphaAllowed;
    shadowFill.CopyFrom(o.shadowFill);
    shadowOffsetX = o.shadowOffsetX;
    shadowOffsetY = o.shadowOffsetY;
    shadowAlphaAllowed = o.shadowAlphaAllowed;
    shadow2Fill.CopyFrom(o.shadow2Fill);
    shadow2OffsetX = o.shadow2OffsetX;
    shadow2OffsetY = o.shadow2OffsetY;
    shadow2AlphaAllowed = o.shadow2AlphaAllowed;
    extra = o.extra;
}

bool CVLParams::IsSame(const CVLParams& o) const
{
    // Floats compare as numbers: NaN differs from everything, itself included.
    if (marginLeft != o.marginLeft || marginTop != o.marginTop || marginRight != o.marginRight ||
        marginBottom != o.marginBottom || quality != o.quality || fontName != o.fontName)
        return false;
    // The switches are compared as bool, so 1 and 2 both count as on.
    if (!(fontSize == o.fontSize) || reserved != o.reserved || bool(bold) != bool(o.bold) ||
        bool(italic) != bool(o.italic) || bool(underline) != bool(o.underline) || bool(strikeout) != bool(o.strikeout))
        return false;
    if (!(aspect == o.aspect) || direction != o.direction || !(lineSpacing == o.lineSpacing) ||
        alignment != o.alignment || !(rotation == o.rotation) || style != o.style || !textFill.IsSame(o.textFill) ||
        extra != o.extra)
        return false;
    // The styles are known to be equal here, so testing one side is enough. Two kPlain records
    // that differ only in outlineColor still count as the same.
    if (style == kOutline || style == kOutline2) {
        if (outlineColor != o.outlineColor || !(outlineWidth == o.outlineWidth))
            return false;
        if (style == kOutline2 && (outline2Color != o.outline2Color || !(outline2Width == o.outline2Width)))
            return false;
    }
    if (style == kShadow || style == kShadow2) {
        if (!shadowFill.IsSame(o.shadowFill) || !(shadowOffsetX == o.shadowOffsetX) ||
            !(shadowOffsetY == o.shadowOffsetY))
            return false;
        if (style == kShadow2 && (!shadow2Fill.IsSame(o.shadow2Fill) || !(shadow2OffsetX == o.shadow2OffsetX) ||
                                  !(shadow2OffsetY == o.shadow2OffsetY)))
            return false;
    }
    return true;
}

CVLStringFormat CVLParams::MakeStringFormat() const
{
    CVLStringFormat format;
    // An alignment outside 0 to 2, such as 3, leaves the format's own default in place.
    if (alignment >= 0 && alignment <= 2)
        format.alignment = alignment;
    format.flags = CVLStringFormat::MeasureTrailingSpaces | CVLStringFormat::NoWrap | CVLStringFormat::NoClip;
    if (direction == kVertical)
        format.flags |= CVLStringFormat::DirectionRightToLeft | CVLStringFormat::DirectionVertical;
    format.letterSpacing = extra.letterSpacing;
    format.markup = extra.markup != 0;
    // For horizontal text tcyDigits keeps the format's default, whatever extra holds.
    if (direction == kVertical)
        format.tcyDigits = extra.tcyDigits;
    return format;
}

int CVLParams::FontStyleBits() const
{
    return (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0) | (underline ? kFontStyleUnderline : 0) |
           (strikeout ? kFontStyleStrikeout : 0);
}

}  // namespace vitrelle
