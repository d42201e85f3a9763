#include "bitmap_holder.h"
#include "brush_info.h"
#include "gfx/graphics.h"
#include "text/utf.h"

#include <memory>

namespace vitrelle {

bool CVLBrushInfo::LoadTexture()
{
    auto holder = std::make_shared<CBitmapHolder>();
    texture = holder;
    if (holder->LoadFile(ToUtf8(textureFile)))
        return true;
    texture.reset();
    fillType = kSolid;
    return false;
}

void CVLBrushInfo::SetTexture(const std::u16string& file, std::shared_ptr<CBitmapHolder> holder)
{
    ReleaseTextures();
    fillType = kTexture;
    textureFile = file;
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
