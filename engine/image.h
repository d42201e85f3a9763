// SPDX-License-Identifier: MIT
#pragma once

// Images as the engine hands them out: CVLBitmap (see gfx/bitmap.h for its contract), and its pixels
// where they lie for a caller that shows them without a copy.
#include "colour_value.h"
#include "gfx/bitmap.h"

#include <cstdint>

namespace vitrelle {

// A bitmap's pixels in place: native-endian 32-bit words 0xAARRGGBB, premultiplied for Argb32, the
// high byte meaningless for Rgb24. Valid while the bitmap lives and nothing draws into it.
struct CVLPixelView {
    const std::uint8_t* data = nullptr;  // null for an invalid bitmap
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next; at least width x 4
    CVLBitmap::Format format = CVLBitmap::Format::Argb32;
};

// The pixels of `bitmap`, with every drawing finished; all zero for an invalid bitmap.
CVLPixelView PixelsOf(const CVLBitmap& bitmap);

}  // namespace vitrelle
