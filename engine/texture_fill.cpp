#include "bitmap_holder.h"
#include "brush_info.h"

#include <memory>

namespace vitrelle {

CVLBrush CVLBrushInfo::CreateTextureBrush(CVLSizeF size, CVLPointF offset, float xScale)
{
    std::shared_ptr<CBitmapHolder> image = texture;
    if (!alphaAllowed && texture) {
        if (!opaqueTexture) {
            if (texture->hasTransparency && texture->bitmap) {
                auto opaque = std::make_shared<CBitmapHolder>();
                opaque->LoadOpaqueFromBitmap(*texture->bitmap);
                opaqueTexture = std::move(opaque);
            } else {
                opaqueTexture = texture;
            }
        }
        image = opaqueTexture;
    }
    if (!image || !image->HasImage())
        return CVLBrush::Solid(WithOpaqueAlpha(color));

    CVLBrush brush = CVLBrush::Texture(image->bitmap);
    if (textureMode == kTile) {
        // Undo the frame's horizontal scale so that tiles keep their pixel size.
        const float sx = 1.0f / xScale;
        brush.ScaleTransform(sx, 1.0f);
        brush.TranslateTransform(offset.x / sx, offset.y);
    } else {
        const float sx = size.width / float(image->width);
        const float sy = size.height / float(image->height);
        brush.ScaleTransform(sx, sy);
        brush.TranslateTransform(offset.x / sx, offset.y / sy);
    }
    return brush;
}

}  // namespace vitrelle
