// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/gfx_types.h"
#include "gfx/handles.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vitrelle {

class CCanvasPool;

// A 32 bpp ARGB (or 24 bpp RGB) bitmap, or an 8 bpp coverage (alpha only) one for layers that
// are drawn in one colour. Every pixel starts at 0. A bitmap whose creation failed
// (absurd size, no memory) still exists but is unusable: its size reads as 0 x 0 and nothing
// draws into it. Pixels are stored premultiplied for drawing; the accessors speak straight ARGB.
class CVLBitmap {
public:
    enum class Format { Argb32, Rgb24, A8 };

    // The largest side and pixel count a bitmap may have; beyond them creation fails.
    static constexpr int kMaxSide = 32767;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 27;  // 512 MiB at 4 bytes

    static std::shared_ptr<CVLBitmap> Create(int width, int height, Format format = Format::Argb32);
    // A bitmap on memory from `pool` (none: as above), which gets the memory back when the
    // bitmap goes.
    static std::shared_ptr<CVLBitmap> Create(int width, int height, Format format,
                                             const std::shared_ptr<CCanvasPool>& pool);
    // A bitmap holding a copy of straight (not premultiplied) pixels, rows top to bottom.
    // `stride` is in bytes; for Argb32 each pixel is the bytes B, G, R, A, for Rgb24 B, G, R (an
    // A8 bitmap stays blank).
    static std::shared_ptr<CVLBitmap> FromStraightPixels(const std::uint8_t* pixels, int width, int height, int stride,
                                                         Format format);
    // A bitmap that draws `pixels` where they lie, without a copy, in Cairo's layout: native-endian
    // 32-bit words 0xAARRGGBB, premultiplied for Argb32, the high byte ignored for Rgb24; `stride`
    // must be width x 4 (for A8, one byte a pixel, the width rounded up to a multiple of 4). `owner` keeps the bytes
    // alive for as long as Cairo may read them; they must not change meanwhile. Invalid when the size or stride does
    // not fit.
    static std::shared_ptr<CVLBitmap> Wrap(std::shared_ptr<const void> owner, std::uint8_t* pixels, int width,
                                           int height, int stride, Format format);

    CVLBitmap(const CVLBitmap&) = delete;
    CVLBitmap& operator=(const CVLBitmap&) = delete;
    ~CVLBitmap() = default;

    bool IsValid() const { return surface_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Format PixelFormat() const { return format_; }

    // Straight ARGB of one pixel (black at the coverage for A8); 0 outside the bitmap.
    ARGB GetPixel(int x, int y) const;
    // The whole image as straight ARGB values, row by row.
    std::vector<ARGB> StraightPixels() const;
    // True when every pixel has alpha 255 (always true for Rgb24).
    bool IsFullyOpaque() const;

    // For the graphics layer: the Cairo surface behind the bitmap, or null when invalid.
    cairo_surface_t* Surface() const { return surface_.get(); }

private:
    CVLBitmap() = default;

    gfx::SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Argb32;
};

using CVLBitmapPtr = std::shared_ptr<CVLBitmap>;

// Straight <-> premultiplied conversion of one ARGB value.
std::uint32_t Premultiply(ARGB straight);
ARGB Unpremultiply(std::uint32_t premultiplied);

}  // namespace vitrelle
