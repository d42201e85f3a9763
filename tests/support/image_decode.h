// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/gfx_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vitrelle::test {

// A decoded WebP or JPEG file as straight ARGB values, and what its header said.
struct CDecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  // WebP: the file has an alpha channel
    bool lossless = false;  // WebP: VP8L rather than VP8
    std::vector<ARGB> pixels;
    ARGB At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Through libwebp's decoder.
std::optional<CDecodedImage> DecodeWebp(const std::vector<std::uint8_t>& bytes);
// Through the engine's own picture reader (libjpeg); nullopt unless the file is a JPEG.
std::optional<CDecodedImage> ReadJpegFile(const std::string& path);
// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace vitrelle::test
