// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/pixel_buffer.h"
#include "picture/picture_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The decoders behind ReadPictureFile, one per format. Each reads `file` from its start.
// Read...Size reads the header alone and gives false when it is damaged or cut short.
// Decode... decodes into a new buffer of straight B, G, R, A rows, width x 4 bytes each, for the
// size its header gave (`size`, checked against the limits), using at most `scratch` bytes of
// memory besides that buffer.
namespace vitrelle::picture {

struct CPictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

bool ReadPngSize(std::FILE* file, CPictureSize& size);
CPictureError DecodePng(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);

bool ReadJpegSize(std::FILE* file, CPictureSize& size);
CPictureError DecodeJpeg(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);

bool ReadGifSize(std::FILE* file, CPictureSize& size);
CPictureError DecodeGif(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);

bool ReadBmpSize(std::FILE* file, CPictureSize& size);
CPictureError DecodeBmp(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);

bool ReadTiffSize(std::FILE* file, CPictureSize& size);
CPictureError DecodeTiff(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);

// A buffer for a width x height picture of 32-bit pixels, or an empty one (no memory).
CPixelBuffer AllocatePixels(const CPictureSize& size);

}  // namespace vitrelle::picture
