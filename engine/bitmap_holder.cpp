#include "bitmap_holder.h"

#include <cstring>

namespace vitrelle {

bool CBitmapHolder::CopyStraight(const CVLBitmap& source)
{
    width = source.Width();
    height = source.Height();
    pixelCount = width * height;
    stride = width * 4;
    bitmap.reset();
    hasTransparency = 0;
    if (pixelCount == 0) {
        pixels.clear();
        return false;
    }
    pixels.assign(std::size_t(stride) * std::size_t(height), 0);
    const std::vector<ARGB> straight = source.StraightPixels();
    for (std::size_t i = 0; i < straight.size(); ++i) {
        const ARGB c = straight[i];
        std::uint8_t* p = pixels.data() + i * 4;
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        p[3] = AlphaOf(c);
    }
    return true;
}

bool CBitmapHolder::LoadFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    // Column by column, top to bottom, until a pixel is not opaque.
    for (int x = 0; x < width && !hasTransparency; ++x)
        for (int y = 0; y < height; ++y)
            if (pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4 + 3] != 255) {
                hasTransparency = 1;
                break;
            }
    bitmap = CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Argb32);
    return true;
}

bool CBitmapHolder::LoadOpaqueFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    const int newStride = (width * 3 + 3) / 4 * 4;
    // Every target lies at or before its source, so the move works in place.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memmove(pixels.data() + std::size_t(y) * std::size_t(newStride) + std::size_t(x) * 3,
                         pixels.data() + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 3);
    stride = newStride;
    pixels.resize(std::size_t(stride) * std::size_t(height));
    bitmap = CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Rgb24);
    return true;
}

}  // namespace vitrelle
