#include "bitmap_holder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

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

void CBitmapHolder::ScanAndWrap()
{
    // Column by column, top to bottom, until a pixel is not opaque.
    for (int x = 0; x < width && !hasTransparency; ++x)
        for (int y = 0; y < height; ++y)
            if (pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4 + 3] != 255) {
                hasTransparency = 1;
                break;
            }
    bitmap = CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Argb32);
}

void CBitmapHolder::Clear()
{
    pixels.clear();
    bitmap.reset();
    width = height = pixelCount = stride = 0;
    hasTransparency = 0;
}

bool CBitmapHolder::LoadFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    ScanAndWrap();
    return true;
}

bool CBitmapHolder::LoadFile(const std::string& path)
{
    Clear();
    // Only a regular file: a FIFO named by a stored texture path would block the read forever.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Read the size from the header first, so that a picture claiming a huge size is refused
    // before anything is decoded.
    int w = 0, h = 0;
    if (gdk_pixbuf_get_file_info(path.c_str(), &w, &h) == nullptr || w <= 0 || h <= 0 ||
        std::int64_t(w) * h > kMaxFilePixels || w > CVLBitmap::kMaxSide || h > CVLBitmap::kMaxSide)
        return false;
    GError* error = nullptr;
    GdkPixbuf* raw = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (error)
        g_error_free(error);
    if (raw == nullptr)
        return false;
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(raw, g_object_unref);
    // The decoded size may differ from the header's (animations, orientation): check again.
    w = gdk_pixbuf_get_width(raw);
    h = gdk_pixbuf_get_height(raw);
    if (w <= 0 || h <= 0 || std::int64_t(w) * h > kMaxFilePixels || gdk_pixbuf_get_bits_per_sample(raw) != 8 ||
        gdk_pixbuf_get_colorspace(raw) != GDK_COLORSPACE_RGB)
        return false;
    const int channels = gdk_pixbuf_get_n_channels(raw);
    const bool alpha = gdk_pixbuf_get_has_alpha(raw);
    if (channels != (alpha ? 4 : 3))
        return false;
    const int rowstride = gdk_pixbuf_get_rowstride(raw);
    const guchar* src = gdk_pixbuf_read_pixels(raw);

    width = w;
    height = h;
    pixelCount = w * h;
    stride = w * 4;
    pixels.assign(std::size_t(stride) * std::size_t(height), 0);
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + std::size_t(y) * std::size_t(rowstride);
        std::uint8_t* d = pixels.data() + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < w; ++x, s += channels, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = alpha ? s[3] : 255;
        }
    }
    ScanAndWrap();
    if (!bitmap || !bitmap->IsValid()) {
        Clear();
        return false;
    }
    return true;
}

bool CBitmapHolder::LoadOpaqueFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    CompactToRgb();
    return true;
}

bool CBitmapHolder::LoadOpaqueFromHolder(const CBitmapHolder& source)
{
    Clear();
    if (source.pixelCount <= 0 || source.stride != source.width * 4)
        return false;
    width = source.width;
    height = source.height;
    pixelCount = source.pixelCount;
    stride = source.stride;
    pixels = source.pixels;
    CompactToRgb();
    return true;
}

void CBitmapHolder::CompactToRgb()
{
    const int newStride = (width * 3 + 3) / 4 * 4;
    // Every target lies at or before its source, so the move works in place.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memmove(pixels.data() + std::size_t(y) * std::size_t(newStride) + std::size_t(x) * 3,
                         pixels.data() + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 3);
    stride = newStride;
    pixels.resize(std::size_t(stride) * std::size_t(height));
    bitmap = CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Rgb24);
}

}  // namespace vitrelle
