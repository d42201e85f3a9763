// SPDX-License-Identifier: MIT
#include "gfx/bitmap.h"

#include "gfx/canvas_pool.h"
#include "gfx/zeroed_pages.h"

namespace vitrelle {

namespace {

// Keeps bitmaps as cairo image surfaces and converts between their stored pixels and straight
// ARGB. Cairo holds colours premultiplied by alpha, so pixels pass through Premultiply on the way
// in and Unpremultiply on the way out, except in the format without alpha; Wrap takes bytes
// already in cairo's form. The factories check the size first and return a bitmap without a
// surface on failure, never a null pointer, so callers test IsValid. Memory not allocated by cairo
// is tied to the surface, which may outlive the bitmap. Direct access to pixels is preceded by a
// flush.
bool SizeAllowed(int width, int height)
{
    if (width <= 0 || height <= 0 || width > CVLBitmap::kMaxSide || height > CVLBitmap::kMaxSide)
        return false;
    return std::int64_t(width) * height <= CVLBitmap::kMaxPixels;
}

// Divides by 255 rounding to nearest: 3 at alpha 128 is 384 / 255, about 1.5, and (384 + 127) /
// 255 gives 2.
std::uint8_t MulDiv255(unsigned c, unsigned a)
{
    return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// A zeroed surface. A canvas of a huge page or more lies on memory of its own advised for huge
// pages (see CZeroedPages); the surface frees it when it goes. With a pool, every canvas lies on
// the pool's memory and hands it back to the pool when it goes.
gfx::SurfacePtr CreateSurface(cairo_format_t format, int width, int height,
                              const std::shared_ptr<CCanvasPool>& pool = nullptr)
{
    const int stride = cairo_format_stride_for_width(format, width);
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    // A stride of 0 or less means cairo cannot take this width; cairo then returns a surface in an
    // error state, which Create detects by its status.
    if (stride <= 0 || (!pool && bytes < CZeroedPages::kHugePage))
        return gfx::SurfacePtr(cairo_image_surface_create(format, width, height));
    // Holds the pool as well as the pages, so the pool lives at least until the last surface on
    // its memory has gone.
    struct CBlock {
        std::unique_ptr<CZeroedPages> pages;
        std::shared_ptr<CCanvasPool> pool;
    };
    auto block = std::make_unique<CBlock>();
    block->pages = pool ? pool->Take(bytes) : CZeroedPages::Allocate(bytes);
    block->pool = pool;
    if (!block->pages)
        return nullptr;
    gfx::SurfacePtr s(cairo_image_surface_create_for_data(block->pages->data(), format, width, height, stride));
    static const cairo_user_data_key_t kPagesKey{};
    // Cairo calls this when the surface is destroyed. Without a pool the pages are freed along
    // with the block.
    const auto release = [](void* p) {
        const std::unique_ptr<CBlock> block(static_cast<CBlock*>(p));
        if (block->pool)
            block->pool->Give(std::move(block->pages));
    };
    // Until the block is attached it still belongs to this function. `s` is declared after
    // `block`, so on failure the surface is destroyed before the memory it lies on.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s.get(), &kPagesKey, block.get(), release) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    block.release();  // the surface owns it now
    return s;
}

cairo_format_t CairoFormat(CVLBitmap::Format format)
{
    switch (format) {
        case CVLBitmap::Format::Rgb24:
            return CAIRO_FORMAT_RGB24;
        case CVLBitmap::Format::A8:
            return CAIRO_FORMAT_A8;
        default:
            return CAIRO_FORMAT_ARGB32;
    }
}

// Pixel x of a row as a word: ARGB as stored, or the coverage in the alpha byte.
std::uint32_t Word(const unsigned char* row, int x, CVLBitmap::Format format)
{
    if (format == CVLBitmap::Format::A8)
        return std::uint32_t(row[x]) << 24;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

}  // namespace

// Alpha 255 changes nothing, and alpha 0 gives 0 whatever the colour was, so the colour of a fully
// transparent pixel is lost.
std::uint32_t Premultiply(ARGB c)
{
    const unsigned a = AlphaOf(c);
    if (a == 255)
        return c;
    if (a == 0)
        return 0;
    return MakeARGB(a, MulDiv255(RedOf(c), a), MulDiv255(GreenOf(c), a), MulDiv255(BlueOf(c), a));
}

// Undoes Premultiply as far as rounding allows: 3 at alpha 128 is stored as 2 and comes back as
// (510 + 64) / 128 = 4. Alpha 0 is handled first, as it would divide by zero.
ARGB Unpremultiply(std::uint32_t p)
{
    const unsigned a = AlphaOf(p);
    if (a == 255 || a == 0)
        return a == 0 ? 0 : p;
    auto un = [a](unsigned c) {
        // A stored channel larger than its alpha would give more than 255, hence the limit.
        const unsigned v = (c * 255 + a / 2) / a;
        return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    };
    return MakeARGB(a, un(RedOf(p)), un(GreenOf(p)), un(BlueOf(p)));
}

std::shared_ptr<CVLBitmap> CVLBitmap::Create(int width, int height, Format format)
{
    return Create(width, height, format, nullptr);
}

// Width and height are set only once the surface exists, so a failed bitmap keeps its format but
// not the size asked for.
std::shared_ptr<CVLBitmap> CVLBitmap::Create(int width, int height, Format format,
                                             const std::shared_ptr<CCanvasPool>& pool)
{
    std::shared_ptr<CVLBitmap> bitmap(new CVLBitmap());
    bitmap->format_ = format;
    if (!SizeAllowed(width, height))
        return bitmap;
    gfx::SurfacePtr s = CreateSurface(CairoFormat(format), width, height, pool);
    if (!s || cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return bitmap;
    bitmap->surface_ = std::move(s);
    bitmap->width_ = width;
    bitmap->height_ = height;
    return bitmap;
}

// Copies the pixels. Argb32 input has four bytes a pixel in the order blue, green, red, alpha;
// Rgb24 has three, blue, green, red. Null pixels or the A8 format give the zeroed bitmap as
// created.
std::shared_ptr<CVLBitmap> CVLBitmap::FromStraightPixels(const std::uint8_t* pixels, int width, int height, int stride,
                                                         Format format)
{
    auto bitmap = Create(width, height, format);
    if (!bitmap->IsValid() || pixels == nullptr || format == Format::A8)
        return bitmap;
    cairo_surface_flush(bitmap->surface_.get());
    unsigned char* dst = cairo_image_surface_get_data(bitmap->surface_.get());
    const int dstStride = cairo_image_surface_get_stride(bitmap->surface_.get());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + std::size_t(y) * std::size_t(stride);
        auto* row = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * std::size_t(dstStride));
        for (int x = 0; x < width; ++x) {
            if (format == Format::Argb32) {
                const std::uint8_t* p = src + std::size_t(x) * 4;
                row[x] = Premultiply(MakeARGB(p[3], p[2], p[1], p[0]));
            } else {
                const std::uint8_t* p = src + std::size_t(x) * 3;
                row[x] = MakeARGB(0xff, p[2], p[1], p[0]);
            }
        }
    }
    // Tells cairo that the pixels were changed behind its back, so that it drops anything it has
    // cached from them.
    cairo_surface_mark_dirty(bitmap->surface_.get());
    return bitmap;
}

// Uses the caller's bytes without copying them, so they must already be premultiplied and in
// cairo's layout, and drawing on the bitmap changes them. `owner` is whatever keeps them alive.
std::shared_ptr<CVLBitmap> CVLBitmap::Wrap(std::shared_ptr<const void> owner, std::uint8_t* pixels, int width,
                                           int height, int stride, Format format)
{
    std::shared_ptr<CVLBitmap> bitmap(new CVLBitmap());
    bitmap->format_ = format;
    const cairo_format_t cairoFormat = CairoFormat(format);
    // The stride must be exactly the one cairo would choose: an A8 row 5 pixels wide needs 8
    // bytes, a 32-bit row of 5 needs 20.
    if (!SizeAllowed(width, height) || pixels == nullptr || !owner ||
        stride != cairo_format_stride_for_width(cairoFormat, width) || (format != Format::A8 && stride != width * 4))
        return bitmap;
    gfx::SurfacePtr s(cairo_image_surface_create_for_data(pixels, cairoFormat, width, height, stride));
    // The surface itself keeps the bytes: a pattern may hold it after the bitmap has gone.
    static const cairo_user_data_key_t kOwnerKey{};
    // Cairo's user data is a plain pointer, so the shared owner is put on the heap and deleted by
    // the callback when the surface goes.
    auto keep = std::make_unique<std::shared_ptr<const void>>(std::move(owner));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s.get(), &kOwnerKey, keep.get(), [](void* p) {
            delete static_cast<std::shared_ptr<const void>*>(p);
        }) != CAIRO_STATUS_SUCCESS)
        return bitmap;
    keep.release();  // the surface owns it now
    bitmap->surface_ = std::move(s);
    bitmap->width_ = width;
    bitmap->height_ = height;
    return bitmap;
}

// Outside the bitmap the result is 0, the same as for a transparent pixel. An A8 pixel comes back
// as black with its coverage as alpha. StraightPixels flushes once for the whole bitmap and suits
// reading many pixels better.
ARGB CVLBitmap::GetPixel(int x, int y) const
{
    if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const std::uint32_t v = Word(data + std::size_t(y) * std::size_t(stride), x, format_);
    // The top byte of an Rgb24 pixel is unused by cairo and may hold anything, so it is set to
    // opaque here.
    return format_ == Format::Rgb24 ? (v | 0xff000000u) : Unpremultiply(v);
}

std::vector<ARGB> CVLBitmap::StraightPixels() const
{
    std::vector<ARGB> out;
    if (!IsValid())
        return out;
    out.reserve(std::size_t(width_) * std::size_t(height_));
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = data + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t v = Word(row, x, format_);
            out.push_back(format_ == Format::Rgb24 ? (v | 0xff000000u) : Unpremultiply(v));
        }
    }
    return out;
}

// Also true for an invalid bitmap, so test IsValid separately where that matters. Otherwise the
// scan ends at the first pixel whose alpha, or coverage in A8, is below 255.
bool CVLBitmap::IsFullyOpaque() const
{
    if (!IsValid() || format_ == Format::Rgb24)
        return true;
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
        const unsigned char* row = data + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width_; ++x)
            if ((Word(row, x, format_) >> 24) != 0xff)
                return false;
    }
    return true;
}

}  // namespace vitrelle
