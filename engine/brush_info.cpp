// SPDX-License-Identifier: MIT
#include "brush_info.h"

#include "bitmap_holder.h"
#include "params.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace vitrelle {

// Only stores the record's address, without reading or owning the record. GradientExtra later
// compares this fill's own address with the record's members, so the pair matters only while the
// fill is one of them.
CVLBrushInfo::CVLBrushInfo(CVLParams* ownerRecord, bool lineResize)
    : owner(ownerRecord), lineResizeAvailable(lineResize ? 1 : 0)
{
}

// The owner stays, so this fill goes on finding its gradient settings in its own record. The
// angle, span and stops live in the other fill's record, not in the fill, and are not copied here.
void CVLBrushInfo::CopyFrom(const CVLBrushInfo& o)
{
    if (&o == this)
        return;
    fillType = o.fillType;
    textureMode = o.textureMode;
    color = o.color;
    gradientColor1 = o.gradientColor1;
    gradientColor2 = o.gradientColor2;
    textureFile = o.textureFile;
    alphaAllowed = o.alphaAllowed;
    texture = o.texture;
    opaqueTexture = o.opaqueTexture;
    tileScale = o.tileScale;
}

// Compares only what the current kind uses: two solid fills of one colour are the same whatever
// gradients or textures they also remember. Textures compare by holder, so two holders loaded from
// one file differ.
bool CVLBrushInfo::IsSame(const CVLBrushInfo& o) const
{
    if (fillType != o.fillType)
        return false;
    switch (fillType) {
        case kSolid:
            return color == o.color;
        case kGradient: {
            const CVLGradientExtra* g = GradientExtra();
            const CVLGradientExtra* og = o.GradientExtra();
            // Default settings stand in for a fill without a record, so it can equal a recorded
            // fill whose angle and span are untouched.
            const CVLGradientExtra none;
            const CVLGradientExtra& a = g ? *g : none;
            const CVLGradientExtra& b = og ? *og : none;
            return gradientColor1 == o.gradientColor1 && gradientColor2 == o.gradientColor2 && a.angle == b.angle &&
                   a.span == b.span && GradientStops() == o.GradientStops();
        }
        case kTexture:
            return texture == o.texture && tileScale == o.tileScale;
        default:
            return true;
    }
}

CVLGradientExtra* CVLBrushInfo::GradientExtra()
{
    // Casting const away is sound: this overload runs on a non-const fill, and the settings are
    // reached through a non-const owner pointer.
    return const_cast<CVLGradientExtra*>(std::as_const(*this).GradientExtra());
}

// Finds the settings by identity: the fill has to be the very member of its record, not an equal
// one.
const CVLGradientExtra* CVLBrushInfo::GradientExtra() const
{
    if (owner == nullptr)
        return nullptr;
    if (this == &owner->canvasFill)
        return &owner->extra.canvasGradient;
    if (this == &owner->textFill)
        return &owner->extra.textGradient;
    if (this == &owner->shadowFill)
        return &owner->extra.shadowGradient;
    if (this == &owner->shadow2Fill)
        return &owner->extra.shadow2Gradient;
    // A copy-constructed fill ends here: it carries the owner's address but is none of its four
    // members, so it draws the classic gradient.
    return nullptr;
}

std::vector<CVLGradientExtra::Stop> CVLBrushInfo::GradientStops() const
{
    const CVLGradientExtra* g = GradientExtra();
    std::vector<CVLGradientExtra::Stop> stops;
    // Positions are percentages, so the classic pair spans 0 to 100. Either branch leaves at least
    // one stop, which front() and back() below rely on.
    if (g == nullptr || g->stops.empty())
        stops = {{gradientColor1, 0.0f}, {gradientColor2, 100.0f}};
    else
        stops = g->stops;
    // The two colour fields win over the stored end stops: with red, white, blue stored and
    // gradientColor1 set to green, the result is green, white, blue.
    stops.front().color = gradientColor1;
    stops.back().color = gradientColor2;
    return stops;
}

bool CVLBrushInfo::SetGradientStops(const std::vector<CVLGradientExtra::Stop>& stops)
{
    CVLGradientExtra candidate;
    // Works on a copy, so that a refusal leaves the fill and its record as they were.
    candidate.stops = stops;
    if (stops.empty() || !candidate.StopsValid())
        return false;
    candidate.Simplify();
    CVLGradientExtra* g = GradientExtra();
    // Stops that remain after Simplify need a record to live in.
    if (g == nullptr && !candidate.stops.empty())
        return false;
    // Read from the argument, because the candidate's list may be empty after Simplify.
    gradientColor1 = stops.front().color;
    gradientColor2 = stops.back().color;
    // An empty list is stored too, which removes stops set earlier.
    if (g != nullptr)
        g->stops = std::move(candidate.stops);
    return true;
}

bool CVLBrushInfo::UsesLineRect() const
{
    if (fillType == kGradient) {
        const CVLGradientExtra* g = GradientExtra();
        // Gradients follow their span and ignore textureMode, which only matters to textures.
        return g == nullptr || g->span == CVLGradientExtra::kSpanLine;
    }
    return !(fillType == kTexture && (textureMode == kTile || textureMode == kStretchWhole));
}

bool CVLBrushInfo::IsOpaque() const
{
    switch (fillType) {
        case kSolid:
            return AlphaOf(color) == 0xff;
        case kGradient:
            // Colours between two opaque stops are opaque as well, so checking the stops is
            // enough.
            for (const auto& stop : GradientStops())
                if (AlphaOf(stop.color) != 0xff)
                    return false;
            return true;
        case kTexture:
            return texture && !texture->hasTransparency;
        default:
            // An unknown kind is drawn by CreateBrush as a solid colour with alpha forced to 0xff.
            return true;
    }
}

// Lets go of this fill's references only; fills that share the holders keep them. The kind and
// textureFile stay, so the picture can be loaded again.
void CVLBrushInfo::ReleaseTextures()
{
    texture.reset();
    opaqueTexture.reset();
}

CVLBrush CVLBrushInfo::CreateBrush(CVLSizeF size, CVLPointF offset, float xScale)
{
    switch (fillType) {
        case kSolid:
            return CVLBrush::Solid(Effective(color));
        case kGradient: {
            // The classic gradient keeps its own pattern (tiled beyond the box) pixel for pixel.
            if (const CVLGradientExtra* g = GradientExtra(); g != nullptr && !g->IsDefault())
                return CreateAngledGradientBrush(size, offset, *g);
            const ARGB c1 = Effective(gradientColor1);
            const ARGB c2 = Effective(gradientColor2);
            const bool horizontalText = owner == nullptr || owner->direction == CVLParams::kHorizontal;
            // In vertical writing c1 lies on the right, where the columns begin.
            CVLBrush brush = horizontalText ? CVLBrush::LinearGradient({0, 0, size.width, size.height}, c1, c2,
                                                                       CVLBrush::GradientMode::Vertical)
                                            : CVLBrush::LinearGradient({0, 0, size.width, size.height}, c2, c1,
                                                                       CVLBrush::GradientMode::Horizontal);
            // The pattern is built with its box at the origin and then moved to where the box
            // lies.
            brush.TranslateTransform(offset.x, offset.y);
            return brush;
        }
        case kTexture:
            return CreateTextureBrush(size, offset, xScale);
        default:
            return CVLBrush::Solid(WithOpaqueAlpha(color));
    }
}

CVLBrush CVLBrushInfo::CreateAngledGradientBrush(CVLSizeF size, CVLPointF offset, const CVLGradientExtra& g)
{
    // Vertical writing turns the gradient a quarter clockwise with the text, as the classic
    // gradient does (colour 1 on the right, where the columns begin).
    const bool horizontalText = owner == nullptr || owner->direction == CVLParams::kHorizontal;
    // Angle 0 points down in horizontal text; the added 90 degrees make it point left, so the
    // first stop lies on the right.
    const double radians = (double(g.angle) + (horizontalText ? 0.0 : 90.0)) * std::numbers::pi / 180.0;
    // Clockwise on screen (y down) from the downward direction (0, 1).
    const double dx = -std::sin(radians);
    const double dy = std::cos(radians);
    // The gradient line runs through the box's centre, just long enough that the lines across
    // it through the first and last stop touch the box's corners.
    const double w = size.width;
    const double h = size.height;
    // Half the box's extent along the direction. For 200 x 100 at angle 0 it is 50, giving a line
    // from (100, 0) to (100, 100). At 45 degrees it is about 106, from (175, -25) to (25, 125),
    // and the perpendicular through the start meets the corner (200, 0).
    const double half = (std::fabs(w * dx) + std::fabs(h * dy)) / 2;
    const CVLPointF start{float(w / 2 - dx * half), float(h / 2 - dy * half)};
    const CVLPointF end{float(w / 2 + dx * half), float(h / 2 + dy * half)};
    std::vector<CVLBrush::GradientStop> stops;
    // Percentages become fractions, 40 to 0.4, and Effective drops translucency where the fill
    // does not allow it.
    for (const auto& stop : GradientStops())
        stops.push_back({stop.position / 100.0, Effective(stop.color)});
    CVLBrush brush = CVLBrush::LinearGradient(start, end, stops);
    brush.TranslateTransform(offset.x, offset.y);
    return brush;
}

}  // namespace vitrelle
