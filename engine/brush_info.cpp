// SPDX-License-Identifier: MIT
#include "brush_info.h"

#include "bitmap_holder.h"
#include "params.h"

namespace vitrelle {

CVLBrushInfo::CVLBrushInfo(CVLParams* ownerRecord, bool lineResize)
    : owner(ownerRecord), lineResizeAvailable(lineResize ? 1 : 0)
{
}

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

bool CVLBrushInfo::IsSame(const CVLBrushInfo& o) const
{
    if (fillType != o.fillType)
        return false;
    switch (fillType) {
        case kSolid:
            return color == o.color;
        case kGradient:
            return gradientColor1 == o.gradientColor1 && gradientColor2 == o.gradientColor2;
        case kTexture:
            return texture == o.texture && tileScale == o.tileScale;
        default:
            return true;
    }
}

bool CVLBrushInfo::UsesLineRect() const
{
    return !(fillType == kTexture && (textureMode == kTile || textureMode == kStretchWhole));
}

bool CVLBrushInfo::IsOpaque() const
{
    switch (fillType) {
        case kSolid:
            return AlphaOf(color) == 0xff;
        case kGradient:
            return AlphaOf(gradientColor1) == 0xff && AlphaOf(gradientColor2) == 0xff;
        case kTexture:
            return texture && !texture->hasTransparency;
        default:
            return true;
    }
}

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
            const ARGB c1 = Effective(gradientColor1);
            const ARGB c2 = Effective(gradientColor2);
            const bool horizontalText = owner == nullptr || owner->direction == CVLParams::kHorizontal;
            // In vertical writing c1 lies on the right, where the columns begin.
            CVLBrush brush = horizontalText ? CVLBrush::LinearGradient({0, 0, size.width, size.height}, c1, c2,
                                                                       CVLBrush::GradientMode::Vertical)
                                            : CVLBrush::LinearGradient({0, 0, size.width, size.height}, c2, c1,
                                                                       CVLBrush::GradientMode::Horizontal);
            brush.TranslateTransform(offset.x, offset.y);
            return brush;
        }
        case kTexture:
            return CreateTextureBrush(size, offset, xScale);
        default:
            return CVLBrush::Solid(WithOpaqueAlpha(color));
    }
}

}  // namespace vitrelle
