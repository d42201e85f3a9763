// SPDX-License-Identifier: MIT
#pragma once

#include "brush_info.h"
#include "extra_params.h"
#include "gfx/gfx_types.h"
#include "gfx/string_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {

// Everything about a text image except the text: margins, canvas fill, font, direction,
// proportions, alignment, rotation, decoration style and the colours or fills of glyphs,
// outlines and shadows. Sizes are pixels unless named otherwise (fontSize is in points,
// rotation in degrees clockwise, lineSpacing in per cent). Not copyable: the fills point back
// at their record; use CopyFrom.
class CVLParams {
public:
    enum Style : std::int32_t { kPlain = 0, kOutline = 1, kOutline2 = 2, kShadow = 3, kShadow2 = 4 };
    enum Direction : std::int32_t { kHorizontal = 0, kVertical = 1 };

    // The defaults are the initialisers below; the fills start solid (the canvas transparent,
    // the glyphs black, the shadows white) and the permissions are those of the plain style.
    CVLParams();
    CVLParams(const CVLParams&) = delete;
    CVLParams& operator=(const CVLParams&) = delete;
    virtual ~CVLParams() = default;

    std::int32_t marginLeft = 0;
    std::int32_t marginTop = 0;
    std::int32_t marginRight = 0;
    std::int32_t marginBottom = 0;
    CVLBrushInfo canvasFill;
    std::int32_t quality = 1;  // 0 sharp, 1 smooth
    std::u16string fontName = u"メイリオ";
    float fontSize = 32.0f;
    std::int32_t reserved = 0;
    bool32 bold = 0;
    bool32 italic = 0;
    bool32 underline = 0;
    bool32 strikeout = 0;
    float aspect = 1.0f;
    std::int32_t direction = kHorizontal;
    float lineSpacing = 100.0f;
    std::int32_t alignment = 0;  // 0 near, 1 centre, 2 far
    float rotation = 0;
    std::int32_t style = kPlain;
    CVLBrushInfo textFill;
    bool32 textAlphaAllowed = 0;
    ARGB outlineColor = 0xffffffff;
    float outlineWidth = 1.0f;
    bool32 outlineAlphaAllowed = 0;
    ARGB outline2Color = 0xff000000;
    float outline2Width = 1.0f;
    bool32 outline2AlphaAllowed = 0;
    CVLBrushInfo shadowFill;
    float shadowOffsetX = 1.0f;
    float shadowOffsetY = 1.0f;
    bool32 shadowAlphaAllowed = 0;
    CVLBrushInfo shadow2Fill;
    float shadow2OffsetX = -1.0f;
    float shadow2OffsetY = -1.0f;
    bool32 shadow2AlphaAllowed = 0;
    // The settings stored apart from the classic record (see CVLExtraParams).
    CVLExtraParams extra;

    // A part of the image with a colour or fill of its own.
    enum class ColourPart { TextFill, Outline, Outline2, Shadow, Shadow2 };
    // The parts the style draws whose colour or fill is translucent although the style ignores
    // its alpha: they come out opaque. A texture fill counts once its picture is loaded.
    std::vector<ColourPart> TranslucentPartsDrawnOpaque() const;

    // Sets `style` and the transparency permissions that go with it.
    void SetStyle(std::int32_t s);
    // Member-wise copy of every field; fills keep their owner and line-resize flag.
    void CopyFrom(const CVLParams& other);
    // Whether two records render the same image (the canvas fill and permissions aside).
    bool IsSame(const CVLParams& other) const;
    // The string format for this record's alignment and direction.
    CVLStringFormat MakeStringFormat() const;
    // Font style bits from bold, italic, underline and strikeout.
    int FontStyleBits() const;
    // Stores the record into a storing archive or reads it from a loading one.
    void Serialize(CVLArchive& ar);
};

}  // namespace vitrelle
