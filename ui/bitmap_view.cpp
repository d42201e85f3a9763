// SPDX-License-Identifier: MIT
#include "bitmap_view.h"

namespace vitrelle {
namespace {

// Lends an engine bitmap's pixels to a QImage and ties their lifetimes together: a shared_ptr on
// the heap travels with the image as its cleanup argument, and Qt calls this function to delete it
// after the last sharing image.
void ReleaseBitmap(void* holder)
{
    delete static_cast<std::shared_ptr<const CVLBitmap>*>(holder);
}

}  // namespace

QImage BitmapView(std::shared_ptr<const CVLBitmap> bitmap)
{
    if (!bitmap)
        return QImage();
    const CVLPixelView pixels = PixelsOf(*bitmap);
    if (pixels.data == nullptr)
        return QImage();
    const QImage::Format format =
        pixels.format == CVLBitmap::Format::Argb32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    auto* holder = new std::shared_ptr<const CVLBitmap>(std::move(bitmap));
    return QImage(pixels.data, pixels.width, pixels.height, pixels.stride, format, ReleaseBitmap, holder);
}

}  // namespace vitrelle
