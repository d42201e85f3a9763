// SPDX-License-Identifier: MIT
#include "bitmap_holder.h"
#include "brush_info.h"
#include "gfx/graphics.h"
#include "params.h"
#include "text/utf.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vitrelle {

// Manages the picture of a fill, from loading it to making a brush of it. Loading is limited by a
// pixel budget shared among the owner's four fills, and a failed load turns the fill solid.
// CreateTextureBrush reads the loaded picture and builds the opaque variant on first need, so that
// variant has to be dropped whenever the picture changes.
std::int64_t CVLBrushInfo::TexturePixelsLeft() const
{
    std::int64_t used = 0;
    if (owner != nullptr) {
        std::vector<const CBitmapHolder*> counted;
        for (const CVLBrushInfo* fill :
             {&owner->canvasFill, &owner->textFill, &owner->shadowFill, &owner->shadow2Fill}) {
            const CBitmapHolder* picture = fill->texture.get();
            // A picture two fills share is held once.
            if (fill == this || picture == nullptr ||
                std::find(counted.begin(), counted.end(), picture) != counted.end())
                continue;
            counted.push_back(picture);
            used += picture->pixelCount;
        }
    }
    // The fill's own picture was left out of the sum because a load replaces it. Without an owner
    // the whole budget is available; a sum beyond the budget gives 0, not a negative limit.
    return std::max<std::int64_t>(0, kMaxRecordTexturePixels - used);
}

CPictureLoad CVLBrushInfo::LoadTextureReporting()
{
    // Both go before the load: a stale opaque copy would still be drawn, as CreateTextureBrush
    // builds one only when there is none.
    texture.reset();
    opaqueTexture.reset();
    auto holder = std::make_shared<CBitmapHolder>();
    const CPictureLoad load = holder->LoadPicture(ToUtf8(textureFile), TexturePixelsLeft());
    if (load.Ok())
        texture = std::move(holder);
    else
        fillType = kSolid;
    return load;
}

void CVLBrushInfo::SetTexture(const std::u16string& file, std::shared_ptr<CBitmapHolder> holder)
{
    ReleaseTextures();
    fillType = kTexture;
    textureFile = file;
    // A holder that already has pixels is shared as it stands; a null or empty one leads to a load
    // instead.
    if (holder && holder->pixelCount > 0)
        texture = std::move(holder);
    else
        LoadTexture();
}

std::shared_ptr<CVLBitmap> CVLBrushInfo::MakeSwatch()
{
    auto swatch = CVLBitmap::Create(32, 32);
    CVLGraphics g(swatch);
    g.FillRectangle(CreateBrush({32, 32}, {0, 0}, 1.0f), {0, 0, 32, 32});
    return swatch;
}

CVLBrush CVLBrushInfo::CreateTextureBrush(CVLSizeF size, CVLPointF offset, float xScale)
{
    std::shared_ptr<CBitmapHolder> image = texture;
    if (!alphaAllowed && texture) {
        if (!opaqueTexture) {
            // Only a picture with transparency costs a second holder; otherwise both pointers
            // share one.
            if (texture->hasTransparency) {
                auto opaque = std::make_shared<CBitmapHolder>();
                opaque->LoadOpaqueFromHolder(*texture);
                opaqueTexture = std::move(opaque);
            } else {
                opaqueTexture = texture;
            }
        }
        image = opaqueTexture;
    }
    const std::shared_ptr<CVLBitmap> bitmap = image ? image->Bitmap() : nullptr;
    // Covers a fill with no picture as well as a bitmap that is not valid. The colour's own alpha
    // is ignored here.
    if (!bitmap || !bitmap->IsValid())
        return CVLBrush::Solid(WithOpaqueAlpha(color));

    CVLBrush brush = CVLBrush::Texture(bitmap);
    if (textureMode == kTile) {
        // Undo the frame's horizontal scale so that tiles keep their pixel size (times the
        // design's scale).
        const float sx = tileScale / xScale;
        brush.ScaleTransform(sx, tileScale);
        // The offset is divided by the scale already on the brush, which multiplies it again: at a
        // scale of 2, an offset of 10 is passed as 5.
        brush.TranslateTransform(offset.x / sx, offset.y / tileScale);
    } else {
        // Stretches one copy over the whole area: a picture 50 wide on a size of 200 gets a scale
        // of 4.
        const float sx = size.width / float(image->width);
        const float sy = size.height / float(image->height);
        brush.ScaleTransform(sx, sy);
        brush.TranslateTransform(offset.x / sx, offset.y / sy);
    }
    return brush;
}

}  // namespace vitrelle
